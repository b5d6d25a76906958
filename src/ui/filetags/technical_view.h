#pragma once

#include <QList>
#include <QWidget>

#include "ui/kit/themed.h"

class BusyIndicator;
class FileTagsSession;
class NeonButton;
class QVBoxLayout;
class ValueText;

// The "Technical" view: twelve rows of what the reader found about the file itself, the
// checksums (a button, a spinner while they are computed, then both digests in full), the
// song's loudness from the catalogue when it has been measured, and the reader's notes.
class TechnicalView : public QWidget {
    Q_OBJECT

public:
    explicit TechnicalView(FileTagsSession& session, QWidget* parent = nullptr);

    void rebuild();
    void refresh();

    // The value shown beside a row's label; null when there is no such row.
    ValueText* value(const QString& label) const;
    NeonButton* computeButton() const { return compute_; }
    BusyIndicator* spinner() const { return spinner_; }
    ValueText* fileDigest() const { return fileDigest_; }
    ValueText* audioDigest() const { return audioDigest_; }
    QWidget* loudnessRow() const { return loudness_; }
    ValueText* loudnessText() const { return loudnessText_; }
    QList<QWidget*> notes() const { return notes_; }

private:
    QWidget* labeled(const QString& label, QWidget* content);

    FileTagsSession& session_;
    QVBoxLayout* rowsBox_;
    QList<QPair<QString, ValueText*>> values_;
    NeonButton* compute_;
    BusyIndicator* spinner_;
    QWidget* digests_;
    ValueText* fileDigest_;
    ValueText* audioDigest_;
    QWidget* loudness_;
    ValueText* loudnessText_;
    QVBoxLayout* notesBox_;
    QList<QWidget*> notes_;
    kit::Themed themed_;
};
