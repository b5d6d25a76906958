#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/kit/themed.h"

class CadenzoTextField;
class FileTagsSession;
class IconButton;
class NeonButton;
class QVBoxLayout;
class ValueText;

// The Tags view's section of custom fields: the file's free-named fields (ID3 user texts,
// other Vorbis comments), which can be changed or removed while editing, the names added
// here and not yet written ("NEW"), and while editing a row that adds one.
class CustomFieldsSection : public QWidget {
    Q_OBJECT

public:
    explicit CustomFieldsSection(FileTagsSession& session, QWidget* parent = nullptr);

    // Builds the rows of the file's fields anew (new metadata).
    void rebuild();
    // Follows editing, pending values and the add row.
    void refresh();

    ValueText* note() const { return note_; }
    CadenzoTextField* nameField() const { return name_; }
    CadenzoTextField* valueField() const { return value_; }
    NeonButton* addButton() const { return add_; }
    QWidget* addRow() const { return addRow_; }
    // The names of the "NEW" rows shown, in order.
    QStringList newNames() const { return shownNew_; }

    struct FileRow {
        QString name;
        QString fileValue;
        ValueText* value;
        CadenzoTextField* edit;
        IconButton* button;
    };
    const QList<FileRow>& fileRows() const { return rows_; }
    QWidget* newRow(const QString& name) const;

private:
    void rebuildNew();

    FileTagsSession& session_;
    ValueText* note_;
    QVBoxLayout* fileBox_;
    QVBoxLayout* newBox_;
    QWidget* addRow_;
    CadenzoTextField* name_;
    CadenzoTextField* value_;
    NeonButton* add_;
    QList<FileRow> rows_;
    QStringList shownNew_;
    QList<QString> shownNewValues_;
    kit::Themed themed_;
};

// The Tags view's section of a Broadcast WAV file's description chunk: every field that
// has a value or can be changed, in the reader's order; while editing, the five text
// fields the writer can change are editors.
class BextSection : public QWidget {
    Q_OBJECT

public:
    explicit BextSection(FileTagsSession& session, QWidget* parent = nullptr);

    void rebuild();
    void refresh();

    struct Row {
        QString key;
        QString fileValue;
        bool editable;
        ValueText* value;
        CadenzoTextField* edit;
    };
    const QList<Row>& rows() const { return rows_; }

private:
    FileTagsSession& session_;
    QVBoxLayout* box_;
    QList<Row> rows_;
    kit::Themed themed_;
};
