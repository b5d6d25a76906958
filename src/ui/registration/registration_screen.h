#pragma once

#include <QScrollArea>
#include <array>
#include <memory>

#include "ui/kit/themed.h"
#include "ui/registration/prep_host.h"

class AppContext;
class ExportStep;
class FeeStep;
class FilingStep;
class NeonButton;
class PrepSession;
class PickStep;
class SourcesBlock;
class StepCard;
class TypeChooser;
class ValidationStep;
class QVBoxLayout;

// The "Copyright Prep" section: one scrolling page with the heading, the disclaimer and
// six numbered steps (type, songs, problems, fees, export, filing), then the sources.
// It plans and explains; the user files. Made afresh each time the section is shown;
// the first time it comes into view it picks the songs to start from.
class RegistrationScreen : public QScrollArea {
    Q_OBJECT

public:
    RegistrationScreen(AppContext& app, QWidget* parent = nullptr);
    ~RegistrationScreen() override;

    PrepSession& session() const { return *session_; }
    NeonButton* helpButton() const { return help_; }
    // Steps 1 to 6, in order.
    StepCard* step(int number) const { return steps_[size_t(number - 1)]; }
    TypeChooser* typeChooser() const { return chooser_; }
    PickStep* pickStep() const { return picker_; }
    ValidationStep* validation() const { return validation_; }
    FeeStep* fees() const { return fees_; }
    ExportStep* exportStep() const { return export_; }
    FilingStep* filing() const { return filing_; }
    SourcesBlock* sources() const { return sources_; }

    // Scrolls; nothing about the page asks the window for height.
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyMetrics();
    void followPicked();
    void followPlan();

    std::unique_ptr<PrepSession> session_;
    PrepHost host_;
    QWidget* page_;
    QVBoxLayout* column_;
    NeonButton* help_;
    TypeChooser* chooser_;
    PickStep* picker_;
    ValidationStep* validation_;
    FeeStep* fees_;
    ExportStep* export_;
    FilingStep* filing_;
    SourcesBlock* sources_;
    std::array<StepCard*, 6> steps_{};
    kit::Themed themed_;
};

// Hands the Copyright Prep screen to the application's section registry.
namespace RegistrationUI {
void install(AppContext& app);
// What the screen asks of the application, answered by its services and windows.
PrepHost hostOf(AppContext& app);
}  // namespace RegistrationUI
