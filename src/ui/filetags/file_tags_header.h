#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/kit/themed.h"

class FileTagsSession;
class IconButton;
class Pill;
class QComboBox;
class FlowLayout;
class ValueText;

// The top of the File & Tags tab: the file's name (or a choice among the song's audio
// files when it has several), "Read the file again" and "Reveal in Files"; once the file is
// read, a row of pills summing it up (format, rates, depth, filled and empty fields,
// whether it can be written) and the reason when it cannot.
class FileTagsHeader : public QWidget {
    Q_OBJECT

public:
    explicit FileTagsHeader(FileTagsSession& session, QWidget* parent = nullptr);

    ValueText* nameLabel() const { return name_; }
    QComboBox* filePicker() const { return picker_; }
    IconButton* reloadButton() const { return reload_; }
    IconButton* revealButton() const { return reveal_; }
    QWidget* summaryRow() const { return summary_; }
    ValueText* writeBlockLine() const { return block_; }
    // The pills shown, in order.
    QList<Pill*> pills() const;

private:
    void refresh();
    void refreshFiles();
    void refreshSummary();

    FileTagsSession& session_;
    QWidget* symbol_;
    ValueText* name_;
    QComboBox* picker_;
    IconButton* reload_;
    IconButton* reveal_;
    QWidget* summary_;
    QWidget* summaryPills_;  // every pill but writability, wrapping
    FlowLayout* summaryRow_;
    QPointer<Pill> writability_;  // "Writable" or "Read-only", at the row's trailing edge
    ValueText* block_;
    kit::Themed themed_;
};
