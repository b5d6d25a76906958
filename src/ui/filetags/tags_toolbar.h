#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class BusyIndicator;
class FileTagsSession;
class FlowLayout;
class NeonButton;
class QCheckBox;
class QMenu;

// The controls at the top of the Tags view. While the file is shown: "Edit Tags", "Copy
// into Catalog…", "Copy Tags to Other Songs…" and "Strip All Tags…". While editing:
// "Preview & Write…" (when something is pending), "Cancel", the "Fill" menu (from the
// song's catalogue values or a saved batch preset) and the "Strip all first" switch. A
// spinner follows while the file is being written. They wrap onto more lines when narrow.
class TagsToolbar : public QWidget {
    Q_OBJECT

public:
    explicit TagsToolbar(FileTagsSession& session, QWidget* parent = nullptr);

    void refresh();

    NeonButton* editButton() const { return edit_; }
    NeonButton* importButton() const { return import_; }
    NeonButton* copyButton() const { return copy_; }
    NeonButton* stripButton() const { return strip_; }
    NeonButton* writeButton() const { return write_; }
    NeonButton* cancelButton() const { return cancel_; }
    NeonButton* fillButton() const { return fill_; }
    QMenu* fillMenu() const { return menu_; }
    QCheckBox* stripFirst() const { return stripFirst_; }
    BusyIndicator* spinner() const { return spinner_; }
    // Fills the menu with the presets saved now (it does so each time it opens).
    void applyMetrics();
    void buildFillMenu();

private:
    FileTagsSession& session_;
    FlowLayout* flow_;
    NeonButton* edit_;
    NeonButton* import_;
    NeonButton* copy_;
    NeonButton* strip_;
    NeonButton* write_;
    NeonButton* cancel_;
    NeonButton* fill_;
    QMenu* menu_;
    QCheckBox* stripFirst_;
    BusyIndicator* spinner_;
    kit::Themed themed_;
};
