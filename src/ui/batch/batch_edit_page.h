#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class BatchSession;
class FieldEditor;
class ScopePanel;

// The batch sheet's first page: the songs (scope panel) on the left, the values, custom
// tags, switches and presets (field editor) on the right.
class BatchEditPage : public QWidget {
    Q_OBJECT

public:
    BatchEditPage(BatchSession& session, QWidget* parent = nullptr);

    ScopePanel* scopePanel() const { return scope_; }
    FieldEditor* fieldEditor() const { return fields_; }

private:
    void applyMetrics();

    ScopePanel* scope_;
    FieldEditor* fields_;
    kit::Themed themed_;
};
