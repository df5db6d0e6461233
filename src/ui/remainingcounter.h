#pragma once

#include <QLabel>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace mizro::ui {

/// How many more characters a text box takes, shown in its corner once the
/// end is near, so that typing never stops without a word.
class RemainingCounter : public QLabel {
    Q_OBJECT
public:
    /// The box's own maximum length is the limit.
    explicit RemainingCounter(QLineEdit *edit);
    /// limit(): the characters the box takes (0: no limit known).
    RemainingCounter(QPlainTextEdit *edit, std::function<int()> limit);

    /// "Kalan: N" when N is near the end of the limit, else empty.
    static QString text(int used, int limit);
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_box;
    std::function<int()> m_used;
    std::function<int()> m_limit;
};

} // namespace mizro::ui
