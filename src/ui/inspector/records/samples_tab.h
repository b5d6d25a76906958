#pragma once

#include <QPointer>

#include "model/sample_clearance.h"
#include "ui/inspector/records/sample_editor.h"
#include "ui/kit/form_parts.h"

class AppContext;
class IconButton;
class NeonButton;

// One sample clearance as a row: the status shield (ok when resolved, warn otherwise),
// the source with its artist, type and usage, the owners, and at the trailing edge the
// status pill, the fee and the royalty share, then Edit and Remove.
class SampleRow : public QWidget {
    Q_OBJECT

public:
    explicit SampleRow(const SampleClearance& sample, QWidget* parent = nullptr);

    const SampleClearance& sample() const { return sample_; }
    IconButton* editButton() const { return edit_; }
    IconButton* removeButton() const { return remove_; }
    // The symbol of the status shield.
    QString statusSymbol() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void editRequested(const SampleClearance& sample);
    void removeRequested(const SampleClearance& sample);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Metrics;
    Metrics metrics() const;

    SampleClearance sample_;
    IconButton* edit_;
    IconButton* remove_;
    kit::Themed themed_;
};

// The inspector's "Samples" tab for one song: the heading with "Add Sample", the song's
// sample clearances in the catalogue's order (or a note that there are none), an editor
// sheet for a new or listed record and removal after a confirmation. Follows every
// change of the song's samples.
class SamplesTab : public FormColumn {
    Q_OBJECT

public:
    SamplesTab(AppContext& app, const QString& songId, QWidget* parent = nullptr);

    NeonButton* addButton() const { return add_; }
    NoteLabel* emptyNote() const { return empty_; }
    QList<SampleRow*> rows() const;
    // The editor sheet open now, if any.
    SampleEditor* editor() const { return editor_; }

    // The unsaved record "Add Sample" starts from: this song, the reporting currency.
    SampleClearance newSample() const;
    // Opens the editor sheet over a copy of the record.
    SampleEditor* edit(const SampleClearance& sample);
    // Asks before removing the record.
    void remove(const SampleClearance& sample);

private:
    void refresh();
    void applyMetrics();

    AppContext& app_;
    QString songId_;
    NeonButton* add_;
    NoteLabel* empty_;
    QWidget* list_;
    QPointer<SampleEditor> editor_;
    kit::Themed themed_;
};
