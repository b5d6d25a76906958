#pragma once

#include <QSet>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>

#include "batch/batch_preset.h"
#include "model/song.h"
#include "support/app_fixture.h"
#include "ui/batch/batch_edit_sheet.h"

namespace batchui {

// A fresh application with the batch sheet (on a 1920 × 1080 screen unless told).
class SheetTest : public AppTest {
protected:
    void TearDown() override;

    // A saved song; `edit` may change it before it is saved. With `master`, a link to it.
    Song addSong(const QString& title, const std::optional<QString>& master = std::nullopt,
                 const std::function<void(Song&)>& edit = {});
    // Saved songs “Take 0”, “Take 1”, …, each with an MP3 master “Take i.mp3” made in `folder`;
    // none when sox or lame is missing.
    struct Takes {
        QSet<QString> ids;
        QStringList paths;  // in the songs' order
    };
    std::optional<Takes> takesWithMasters(size_t count, const QString& folder);
    // An untitled preset that gives the catalogue and the files a new artist.
    static BatchPreset artistEverywhere(const QString& artist);
    // Opens a new sheet as the main window does, for these handed songs, on a screen whose
    // available area is `screen`.
    BatchEditSheet& open(const QSet<QString>& handed = {}, QSize screen = QSize(1920, 1080));
    // Waits until the sheet's run (plan, apply, undo) has ended.
    void settle();
    // Plans and waits for the preview.
    void preview();
    // A key pressed and released where the keyboard is: the sheet's focused control, else
    // the sheet.
    void press(Qt::Key key);
    // The current notice's text ("" without one) and whether it is an error.
    QString toast();
    bool toastIsError();

    BatchEditSheet* sheet = nullptr;
};

}  // namespace batchui
