#pragma once

#include <QWidget>
#include <vector>

#include "ui/kit/themed.h"
#include "ui/registration/prep_host.h"

class NeonButton;
class PrepSession;
class LinkButton;
class QVBoxLayout;

namespace prep {
class TextLabel;
}  // namespace prep

// One numbered filing step: its number in a narrow column, its text wrapping beside it.
class FilingLine : public QWidget {
    Q_OBJECT

public:
    explicit FilingLine(QWidget* parent = nullptr);
    void showLine(int number, const QString& text);
    QString text() const;

private:
    void applyMetrics();
    prep::TextLabel* number_;
    prep::TextLabel* text_;
    kit::Themed themed_;
};

// Step 6: the filing steps for the kinds of application in the plan, and the buttons to
// the online filing system and the filing guide.
class FilingStep : public QWidget {
    Q_OBJECT

public:
    FilingStep(PrepSession& session, PrepHost host, QWidget* parent = nullptr);

    QStringList lines() const;
    NeonButton* ecoButton() const { return eco_; }
    NeonButton* guideButton() const { return guide_; }

private:
    void refresh();
    void applyMetrics();

    PrepSession& session_;
    PrepHost host_;
    QWidget* lineBox_;
    std::vector<FilingLine*> lines_;
    QWidget* buttons_;
    NeonButton* eco_;
    NeonButton* guide_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

// The sources under the steps: when the rules were compared with the agency's pages,
// and links to six of them.
class SourcesBlock : public QWidget {
    Q_OBJECT

public:
    explicit SourcesBlock(PrepHost host, QWidget* parent = nullptr);
    const std::vector<LinkButton*>& links() const { return links_; }

private:
    void applyMetrics();
    PrepHost host_;
    std::vector<LinkButton*> links_;
    QWidget* linkRow_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};

// Opens one of the agency's fixed addresses through the host, when it is an allowed link.
void openAgencyPage(const PrepHost& host, const QString& address);
