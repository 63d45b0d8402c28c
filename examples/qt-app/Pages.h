#pragma once

// The three Qt pages of the example's tab container, for both versions of its window.
#include <QLabel>

#include <lustrin/TabContainer.h>

inline void add_pages(Lustrin::TabContainer& tabs) {
    const char* pages[][2] = {
        {"  Photos  ", "Copying the photos to the backup folder..."},
        {"  Music  ", "The music waits for the photos."},
        {"  Documents  ", "The documents go last."},
    };
    tabs.setBackgroundColor(QColor(0xF4, 0xF7, 0xFC));
    for (const auto& page : pages) {
        auto* label = new QLabel(page[1]);
        label->setAlignment(Qt::AlignCenter);
        tabs.addTab(label, page[0]);
    }
}
