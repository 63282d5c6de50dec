// A test of the main window in its own data directory: the window is made
// (FormCreate), activated once, and destroyed after the test.
#pragma once

#include "app/forms/FilterViewModel.h"
#include "app/forms/MainForm.h"
#include "dbf/TDbf.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetDataDirOverride(Dir());
    }

    void TearDown() override
    {
        window_.reset();
        SetDataDirOverride(std::string());
    }

    std::string Dir() const { return dir_.path().toStdString() + "/"; }
    std::string Path(const std::string& name) const { return Dir() + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // A data file's bytes, and a data file written with the given bytes.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Creates the window (FormCreate) and runs its first activation.
    TMainForm& Start()
    {
        window_ = std::make_unique<TMainForm>();
        window_->FormActivate();
        return *window_;
    }

    // Starts the window with `rows` numbered calls in the filter view and the
    // period 2024.01.01 - 2024.02.15 in the date edits.
    TMainForm& StartWithRows(int rows)
    {
        TMainForm& form = Start();
        for (int i = 0; i < rows; ++i)
            form.lvFilterItems->AppendRow(TCallRecord{"9037654321", "2024.01.02 10:00:00",
                                                      std::to_string(9160000000LL + i), "", "700", "voice", "60",
                                                      "1", "1.50", "0", "1.50", ""});
        form.dtpDateBegin->setDate(QDate(2024, 1, 1));
        form.dtpDateEnd->setDate(QDate(2024, 2, 15));
        return form;
    }

    // Closes the window as the user does, then destroys it.
    void Stop()
    {
        window_->close();
        window_.reset();
    }

    // The texts of a combo box's items, in order.
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    static void AddRecord(TDbf& table, const std::array<std::string, 12>& values)
    {
        table.Append();
        for (int i = 0; i < 12; ++i)
            table.Fields(i).SetAsString(values[static_cast<std::size_t>(i)]);
        table.Post();
    }

    QTemporaryDir dir_;
    std::unique_ptr<TMainForm> window_;
};
