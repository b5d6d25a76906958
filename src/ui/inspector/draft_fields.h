#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "model/code_check.h"
#include "model/compact_text.h"

class CadenzoTextField;
class IconButton;
class InspectorDraft;
class LabeledField;
struct Song;

// A text field of the draft's song under a caption, with the field's identifier check
// beside the caption. With a `format`, a wand button offers the code's canonical form
// while the code is valid and stored differently; pressing it stores that form.
class CodeField : public QWidget {
    Q_OBJECT

public:
    using Check = std::function<CodeCheck::Result(const QString&)>;
    using Format = std::function<QString(const QString&)>;

    CodeField(InspectorDraft& draft, const QString& label, const QString& placeholder, CompactText Song::*field,
              Check check, QWidget* parent = nullptr, Format format = {}, const QString& formatHelp = {});

    CadenzoTextField* edit() const { return edit_; }
    LabeledField* labeled() const { return labeled_; }
    IconButton* formatButton() const { return wand_; }

private:
    CadenzoTextField* edit_;
    LabeledField* labeled_;
    IconButton* wand_ = nullptr;
};

// A plain text field of the draft's song under a caption.
LabeledField* textField(InspectorDraft& draft, const QString& label, const QString& placeholder,
                        CompactText Song::*field, QWidget* parent = nullptr);
