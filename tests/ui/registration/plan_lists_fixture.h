#pragma once

#include <gtest/gtest.h>

#include <QPixmap>
#include <functional>
#include <string>
#include <vector>

#include "registration/registration_planner.h"
#include "store/store_edit.h"
#include "ui/kit/buttons.h"
#include "ui/registration/application_card.h"
#include "ui/registration/fee_step.h"
#include "ui/registration/pick_step.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"
#include "ui/registration/registration_fixture.h"
#include "ui/registration/row_list.h"
#include "ui/registration/type_chooser.h"
#include "ui/registration/validation_step.h"

// The Copyright Prep screen with catalogues whose plans differ from one type card or pick
// to the next, the clicks that change them, and the check that the screen's lists show the
// plan they are given.
class PlanListsTest : public RegistrationTest {
protected:
    // `count` songs in five shapes, so that each type card keeps some and leaves others out:
    // a single by the claimant, a song with a co-writer, an unreleased song by the claimant
    // (groups), a song without writers (left out), a single by another writer; from 13
    // songs on, three of the released ones are tracks of an album.
    void addCatalogue(int count) {
        std::vector<QString> released;
        store().edit([&](StoreEdit& edit) {
            for (int i = 0; i < count; ++i) {
                Song song;
                song.title = QStringLiteral("Song %1").arg(i, 4, 10, QLatin1Char('0'));
                const int shape = i % 5;
                if (shape != 2) song.status = QStringLiteral("Released");
                song = edit.save(song);
                if (shape != 2 && shape != 3) released.push_back(song.id);
                const auto credit = [&](const QString& name) {
                    Credit writer;
                    writer.songId = song.id;
                    writer.name = name;
                    edit.save(writer);
                };
                if (shape == 0 || shape == 1 || shape == 2) credit(QStringLiteral("Ardenholt"));
                if (shape == 1 || shape == 4) credit(QStringLiteral("Mia Lark"));
            }
            if (count < 13) return;
            Release album;
            album.title = QStringLiteral("Night Drive");
            album.type = QStringLiteral("Album");
            album.releaseDate = Date::fromSeconds(1'714'521'600);
            album = edit.save(album);
            for (int track = 0; track < 3; ++track) {
                ReleaseTrack entry;
                entry.releaseId = album.id;
                entry.songId = released[size_t(track)];
                entry.trackNumber = track + 1;
                edit.save(entry);
            }
        });
    }

public:
    // Scrolls the widget into the page's view and clicks it there, as a pointer would.
    static void click(RegistrationScreen& screen, QWidget* widget) {
        screen.ensureWidgetVisible(widget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // A click on the type card of `mode`.
    static std::function<void(RegistrationScreen&)> typeCard(RegMode mode) {
        return [mode](RegistrationScreen& screen) {
            for (ModeCard* card : screen.typeChooser()->cards())
                if (card->mode() == mode) click(screen, card);
        };
    }
    // A click on quick pick number `which` ("All" first, "None" fifth).
    static std::function<void(RegistrationScreen&)> quickPick(int which) {
        return [which](RegistrationScreen& screen) { click(screen, screen.pickStep()->quickPicks()[size_t(which)]); };
    }

protected:
    // The lists show the plan the session holds, the screen laid out and painted first.
    static void expectListsShowThePlan(RegistrationScreen& screen, const std::string& step) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_FALSE(screen.grab().isNull()) << step;
        const RegPlan& plan = screen.session().plan();
        ValidationStep* check = screen.validation();
        const auto batches = qsizetype(plan.batches.size());
        EXPECT_EQ(check->cardList()->count(), batches) << step;
        EXPECT_EQ(screen.fees()->rowList()->count(), batches) << step;
        EXPECT_EQ(check->skippedList()->count(), qsizetype(plan.skipped.size())) << step;
        EXPECT_EQ(check->cards().empty(), plan.batches.empty()) << step;
        for (ApplicationCard* card : check->cards()) {
            const qsizetype row = check->cardList()->rowOf(card);
            ASSERT_TRUE(row >= 0 && row < batches) << step << " row " << row;
            EXPECT_EQ(card->batchId(), plan.batches[size_t(row)].id()) << step << " row " << row;
            EXPECT_EQ(card->number(), PrepTexts::twoDigits(row)) << step;
        }
        for (FeeRow* row : screen.fees()->rows()) EXPECT_LT(screen.fees()->rowList()->rowOf(row), batches) << step;
        for (SkippedRow* row : check->skippedRows()) {
            const qsizetype at = check->skippedList()->rowOf(row);
            ASSERT_TRUE(at >= 0 && at < qsizetype(plan.skipped.size())) << step;
            EXPECT_EQ(row->songId(), plan.skipped[size_t(at)].song.id) << step;
        }
        const std::optional<QString> message =
            PrepTexts::checkMessage(screen.session().picked().isEmpty(), plan.batches.empty(), screen.session().mode());
        EXPECT_EQ(check->message()->isHidden(), !message.has_value()) << step;
    }
};
