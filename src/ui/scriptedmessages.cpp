/*
 * Answers the message calls without showing anything. Every call is recorded as an entry and
 * passed to the hook if one is set. Questions and choices are answered from queues that a test
 * fills beforehand, and each queued answer is used once.
 */
#include "scriptedmessages.h"

namespace mizro::ui {

// The entry is stored before the hook runs, so a hook that reads entries() or last() sees the
// entry.
void ScriptedMessages::record(Kind kind, const QString &text, const QString &details)
{
    m_entries.append({kind, text, details});
    if (m_hook)
        m_hook(m_entries.last());
}

void ScriptedMessages::information(QWidget *, const QString &text)
{
    record(Kind::Information, text);
}

bool ScriptedMessages::question(QWidget *, const QString &text, const QString &about)
{
    record(Kind::Question, text, about);
    // A queued Cancel answers No here, and an empty queue answers No without taking anything from
    // the queue.
    return !m_answers.isEmpty() && m_answers.dequeue() == Answer::Yes;
}

Messages::Answer ScriptedMessages::questionWithCancel(QWidget *, const QString &text)
{
    record(Kind::Question, text);
    return m_answers.isEmpty() ? Answer::No : m_answers.dequeue();
}

int ScriptedMessages::choose(QWidget *, const QString &text, const QStringList &buttons)
{
    // The buttons are kept as the details, joined by '/': buttons A, B and C give "A/B/C".
    record(Kind::Choice, text, buttons.join(QLatin1Char('/')));
    return m_choices.isEmpty() ? int(buttons.size()) - 1 : m_choices.dequeue();
}

void ScriptedMessages::error(QWidget *, const QString &text, const QString &details)
{
    record(Kind::Error, text, details);
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.text;
    return out;
}

} // namespace mizro::ui
