// The About box: the program's names, version, a line on its development and
// the author's e-mail and web addresses; English, or Russian when the
// interface language is Russian.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// The launcher's arguments, kept until the next call.
extern bool AboutIsRussian;
extern int AboutCodingMode;

// The author's addresses the two link labels show.
inline constexpr const char* kAboutMailAddress = "quintaro@example.org";
inline constexpr const char* kAboutWebAddress = "http://example.org/";

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QGroupBox* GroupBox = nullptr;
    QLabel* lProgNameEn = nullptr;
    QLabel* lProgNameRu = nullptr;
    QLabel* lVersion = nullptr;
    QLabel* lAbout1 = nullptr;
    QLabel* lAbout2 = nullptr;
    QLabel* lAbout3 = nullptr;
    QLabel* le_mail = nullptr;
    QLabel* lquintaro = nullptr;
    QLabel* lsite = nullptr;
    QLabel* lwwwquintaro = nullptr;
    QPushButton* btnClose = nullptr;

    void FormCreate();
    void btnCloseClick();
    // Opens the web page in every browser of the list that is installed; the
    // address goes to the browser as one argument, never through a shell.
    void lwwwquintaroClick();
    // Hands "mailto:" and the address to the desktop's mail handler.
    void lquintaroClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The browsers tried for the web page, in this order.
inline constexpr const char* kAboutBrowsers[] = {"firefox", "opera", "mozilla", "netscape"};

// Starts each installed browser of the list with `address` as its one
// argument; returns how many were started.
int OpenPageInBrowsers(const QString& address);

// Stores the arguments, makes the dialog, shows it modally and frees it.
void ShowAbout(bool russian, int codingMode, QWidget* parent = nullptr);
