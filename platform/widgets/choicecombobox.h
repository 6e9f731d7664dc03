#pragma once

#include <QComboBox>

namespace kvl {

// A plain combo box: a fixed list (choice from the items only) or an editable one.
class ChoiceComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoiceComboBox(const QString &name, bool editable = false, QWidget *parent = nullptr);

    void clearChoice(); // empty text, nothing chosen
    void setWheelIgnored(bool ignored) { m_wheelIgnored = ignored; }
    bool wheelIgnored() const { return m_wheelIgnored; }

Q_SIGNALS:
    void editValueChanged(); // the text changed (chosen, typed, cleared or set by code)
    void entered();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_wheelIgnored = false;
    QString m_lastText;
};

} // namespace kvl
