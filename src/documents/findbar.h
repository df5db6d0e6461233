#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace mizro::documents {

/// "Bul" (Ctrl+F) and "Bul ve Değiştir" (Ctrl+H) under the document, with
/// the Turkish rules of upper and lower case.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QTextEdit *edit, QWidget *parent = nullptr);

    /// Shown with the finding line in the focus; the replacing line too
    /// when asked.
    void open(bool replacing);

    QLineEdit *findEdit() const { return m_find; }
    QLineEdit *replaceEdit() const { return m_replace; }
    QCheckBox *caseBox() const { return m_case; }
    QLabel *status() const { return m_status; }

    /// "Sonrakini Bul": selects the next match; false when there is none.
    bool findNext();
    /// "Değiştir": replaces the selected match, then finds the next.
    void replaceOne();
    /// "Tümünü Değiştir".
    int replaceAll();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool selectionMatches() const;

    QTextEdit *m_edit;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_case;
    QLabel *m_status;
    QWidget *m_replaceRow;
};

} // namespace mizro::documents
