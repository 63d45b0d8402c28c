// The services of a program with a user interface: what a message box shows of a text of any
// length, and where the rest goes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <string_view>
#include <vector>

#include "hosting/Text.h"
#include "hosting/qt/QtServices.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

constexpr std::string_view Note = "\n\n[... the message is cut here: it holds ";

TEST(QtServices, AMessageBoxShowsAFewThousandCharactersAndSaysWhenItCutTheText) {
    constexpr std::size_t Max = QtServices::MaxShownCharacters;
    struct Case {
        const char* name;
        std::string text;
        std::string shown_head;  // what is shown before the note; the text itself when not cut
        bool cut;
    };
    const Case cases[] = {
        {"a short text", "Error in cmdEntrar_Click: login.lua:3: boom", "", false},
        {"as many characters as are shown", repeated("x", Max), "", false},
        {"as many lines as are shown", repeated("a\n", QtServices::MaxShownLines - 1) + "a", "",
         false},
        {"one character more", repeated("x", Max + 1), repeated("x", Max), true},
        {"a million characters", repeated("x", 1'000'000), repeated("x", Max), true},
        {"twenty million", repeated("0123456789", 2'000'000), repeated("0123456789", Max / 10),
         true},
        {"a million lines", repeated("\n", 1'000'000),
         repeated("\n", QtServices::MaxShownLines - 1), true},
        // Characters, not bytes; a character outside the basic plane is one, never split.
        {"two-byte characters", repeated("é", 2 * Max), repeated("é", Max), true},
        {"four-byte characters", repeated("\xF0\x9F\x98\x80", Max + 7),
         repeated("\xF0\x9F\x98\x80", Max), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = QtServices::shown_text(c.text);
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        ASSERT_EQ(shown.substr(0, c.shown_head.size()), c.shown_head);
        EXPECT_EQ(shown.substr(c.shown_head.size()),
                  std::string(Note) + std::to_string(character_count(c.text)) +
                      " characters in all, and the whole text is written to the log]");
    }
}

// Closes each message box as soon as it shows, keeping what it showed.
class BoxCloser {
public:
    BoxCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_shown.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(5);
    }
    const std::vector<std::string>& shown() const { return m_shown; }

private:
    QTimer m_timer;
    std::vector<std::string> m_shown;
};

TEST(QtServices, AMessageTooLongForItsBoxGoesWholeToTheMessageLog) {
    ensure_application();
    QtServices services;
    std::vector<std::string> logged;
    services.set_message_log([&](std::string_view title, std::string_view text) {
        logged.push_back(std::string(title) + ": " + std::string(text));
    });
    BoxCloser closer;
    const std::string huge = repeated("y", 1'000'000);
    services.message_box("short", MsgBoxIcon::Critical, "Lustrin");
    services.message_box(huge, MsgBoxIcon::Critical, "Lustrin");
    ASSERT_EQ(closer.shown().size(), 2u);
    EXPECT_EQ(closer.shown()[0], "short");
    EXPECT_EQ(closer.shown()[1], QtServices::shown_text(huge));
    // Only the text that the box cut is logged, whole.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Lustrin: " + huge);
}

}  // namespace
}  // namespace lustrin::qt
