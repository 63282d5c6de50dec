// A test of the main window in its own data directory: the window is made
// (FormCreate), activated once, and destroyed after the test.
#pragma once

#include "app/forms/MainForm.h"
#include "dbf/TDbf.h"

#include <QComboBox>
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
