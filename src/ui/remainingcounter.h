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
    /// limit(): the characters the box takes (0: no limit known). With a
    /// parent other than the box, the count is a label for the parent's
    /// layout (beside the box's caption) instead of lying over the text.
    RemainingCounter(QPlainTextEdit *edit, std::function<int()> limit, QWidget *parent = nullptr);

    /// "Kalan: N" when N is near the end of the limit, else empty.
    static QString text(int used, int limit);
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_box;
    bool m_over; // lies over the box, in its corner
    std::function<int()> m_used;
    std::function<int()> m_limit;
};

} // namespace mizro::ui
