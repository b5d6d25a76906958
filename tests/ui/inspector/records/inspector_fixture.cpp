/*
 * Finds the line edit inside the labelled field with a matching caption; if none matches, it fails
 * the running test and returns null.
 */
#include "inspector_fixture.h"

#include "ui/kit/form_fields.h"

QLineEdit* InspectorTest::field(QWidget* form, const QString& caption) {
    for (LabeledField* labeled : form->findChildren<LabeledField*>())
        if (labeled->caption()->text() == caption)
            if (auto* edit = qobject_cast<QLineEdit*>(labeled->content())) return edit;
    ADD_FAILURE() << "no text field " << caption.toStdString();
    return nullptr;
}
