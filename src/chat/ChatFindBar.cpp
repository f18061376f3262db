/*
 * Finds typed text in a chat log and in the stored history, and steps through both as one sequence
 * from newest to oldest. Search rebuilds m_matches and has SearchHistory refill the list, then
 * Mark paints and ShowStatus counts. FindOlder and FindNewer only work out an index; GoTo makes
 * the move, then marks and counts again. The place reached is held in m_current for the log or
 * m_historyRow for the list, -1 meaning none. Typing and changes to the log both restart the
 * m_again timer, so a burst ends in one search.
 */
#include "chat/ChatFindBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSearchDelayMs = 150;

// A match's colours: a strong yellow under black keeps well over 4.5:1 on any theme; the
// match gone to takes the theme's selection colours.
QTextCharFormat MatchFormat()
{
    QTextCharFormat f;
    f.setBackground(QColor(0xFF, 0xD5, 0x4F));
    f.setForeground(Qt::black);
    return f;
}

// The text of a history line, without its "[YYYY-MM-DD HH:MM:SS] ".
QString LineText(const std::string& line)
{
    // The first "] " ends the stamp, so a later one stays: "[stamp] a: [x] y" gives "a: [x] y".
    // Without the npos test, npos + 2 would wrap to 1 and cut off a character.
    const size_t end = line.find("] ");
    return QString::fromStdString(
        line.starts_with('[') && end != std::string::npos ? line.substr(end + 2) : line);
}

}  // namespace

ChatFindBar::ChatFindBar(QTextEdit& log) : QWidget(&log), m_log(log)
{
    setObjectName(QStringLiteral("findbar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findfield"));
    m_field->setPlaceholderText(tr("Find in chat"));
    m_field->setClearButtonEnabled(true);
    // Narrow enough that the whole bar fits over the log of a small window.
    m_field->setMinimumWidth(100);
    // Lets eventFilter take Enter and Escape before the field handles them.
    m_field->installEventFilter(this);
    m_older = new QToolButton(this);
    m_older->setArrowType(Qt::UpArrow);
    m_older->setToolTip(tr("Older match (Enter)"));
    m_older->setAccessibleName(QStringLiteral("Older match"));
    m_newer = new QToolButton(this);
    m_newer->setArrowType(Qt::DownArrow);
    m_newer->setToolTip(tr("Newer match (Shift+Enter)"));
    m_newer->setAccessibleName(QStringLiteral("Newer match"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(tr("Close (Escape)"));
    close->setAccessibleName(QStringLiteral("Close the find bar"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("findstatus"));
    m_history = new QListWidget(this);
    m_history->setObjectName(QStringLiteral("findhistory"));
    m_history->setAccessibleName(QStringLiteral("Matches in the chat history"));
    m_history->setHidden(true);
    m_history->setMaximumHeight(160);
    m_history->setWordWrap(false);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field, 1);
    row->addWidget(m_status);
    row->addWidget(m_older);
    row->addWidget(m_newer);
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(row);
    layout->addWidget(m_history);

    m_again = new QTimer(this);
    m_again->setSingleShot(true);
    m_again->setInterval(kSearchDelayMs);
    connect(m_again, &QTimer::timeout, this, &ChatFindBar::Search);
    // Each keystroke restarts the single-shot timer, so the search runs once typing has paused for
    // kSearchDelayMs.
    connect(m_field, &QLineEdit::textChanged, m_again, qOverload<>(&QTimer::start));
    // New lines (and lines the scroll-back drops) change what there is to find.
    connect(m_log.document(), &QTextDocument::contentsChanged, this, [this] {
        // A hidden bar needs no search: Open runs one itself.
        if (isVisible() && !m_field->text().isEmpty()) m_again->start();
    });
    connect(m_older, &QToolButton::clicked, this, &ChatFindBar::FindOlder);
    connect(m_newer, &QToolButton::clicked, this, &ChatFindBar::FindNewer);
    connect(close, &QToolButton::clicked, this, &ChatFindBar::Close);
    // A row picked in the list becomes the place FindOlder and FindNewer go on from. The -1 sent
    // when the selection is dropped is skipped, as SearchHistory and GoTo reset m_historyRow
    // themselves.
    connect(m_history, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) m_historyRow = row;
    });
    hide();
}

void ChatFindBar::Open()
{
    show();
    raise();
    Place();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    Search();
}

void ChatFindBar::Close()
{
    // A search still waiting would otherwise run after the bar has gone and paint the marks again.
    m_again->stop();
    hide();
    m_matches.clear();
    m_current = -1;
    m_historyRow = -1;
    m_log.setExtraSelections({});
    Q_EMIT TopChanged(0);
    m_log.setFocus(Qt::OtherFocusReason);
}

void ChatFindBar::Place()
{
    const int frame = m_log.frameWidth();
    // The height comes from the size hint, which grows when the history list shows, so Place must
    // run again whenever the list appears or goes.
    setGeometry(frame, frame, std::max(m_log.width() - 2 * frame, 160), sizeHint().height());
    Q_EMIT TopChanged(height());
}

bool ChatFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The search the field still waits for runs first, so Enter finds what is typed.
            if (m_again->isActive()) Search();
            key->modifiers() & Qt::ShiftModifier ? FindNewer() : FindOlder();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatFindBar::Search()
{
    m_again->stop();
    const QString needle = m_field->text();
    // A search again keeps the match gone to, where it still is.
    const int keptAt =
        m_current >= 0 && m_current < m_matches.size() ? m_matches[m_current].selectionStart() : -1;
    m_matches.clear();
    m_current = -1;
    if (!needle.isEmpty()) {
        QTextDocument* document = m_log.document();
        // Each find goes on from the end of the last match, so matches never overlap ("aa" is
        // found twice in "aaaa") and m_matches stays in document order, as FindOlder and FindNewer
        // need.
        for (QTextCursor at = document->find(needle, 0); !at.isNull();
             at = document->find(needle, at)) {
            if (at.selectionStart() == keptAt) m_current = int(m_matches.size());
            m_matches.push_back(at);
        }
    }
    SearchHistory(needle);
    Mark();
    ShowStatus();
}

void ChatFindBar::SearchHistory(const QString& needle)
{
    m_history->clear();
    m_historyRow = -1;
    if (!needle.isEmpty() && m_historySearch) {
        for (const std::string& line : m_historySearch(needle, kMostHistoryLines)) {
            auto* item = new QListWidgetItem(QString::fromStdString(line), m_history);
            item->setToolTip(LineText(line));
        }
    }
    m_history->setHidden(m_history->count() == 0);
    if (isVisible()) Place();
}

void ChatFindBar::Mark()
{
    // Extra selections are painted over the text without editing the document, so marking does not
    // set off contentsChanged and another search.
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(m_matches.size());
    const QTextCharFormat match = MatchFormat();
    QTextCharFormat current;
    current.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
    current.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
    for (int i = 0; i < m_matches.size(); ++i)
        marks.push_back({m_matches[i], i == m_current ? current : match});
    m_log.setExtraSelections(marks);
}

void ChatFindBar::ShowStatus()
{
    const int history = m_history->count();
    QString text;
    if (m_field->text().isEmpty()) {
        text.clear();
    } else if (m_matches.isEmpty() && history == 0) {
        text = tr("Not found");
    } else {
        // Counted newest first, as they are gone through.
        text = m_current >= 0
                   ? tr("%1 of %2").arg(int(m_matches.size()) - m_current).arg(m_matches.size())
                   : tr("%n shown", "", int(m_matches.size()));
        if (history > 0) {
            // A full list means the search stopped at its limit, so there may be more: 200 lines
            // read "200+".
            const QString older = size_t(history) >= kMostHistoryLines
                                      ? tr("%1+ in the history").arg(history)
                                      : tr("%1 in the history").arg(history);
            text = tr("%1, %2", "matches shown, matches in the history").arg(text, older);
        }
    }
    m_status->setText(text);
    m_older->setEnabled(!m_matches.isEmpty() || history > 0);
    m_newer->setEnabled(!m_matches.isEmpty() || history > 0);
}

QString ChatFindBar::CurrentText() const
{
    if (m_current >= 0 && m_current < m_matches.size()) {
        QTextCursor line = m_matches[m_current];
        // This selection takes in the separator before the paragraph; trimmed() removes it.
        line.select(QTextCursor::BlockUnderCursor);
        return line.selectedText().trimmed();
    }
    if (m_historyRow >= 0 && m_historyRow < m_history->count())
        return LineText(m_history->item(m_historyRow)->text().toStdString());
    return {};
}

void ChatFindBar::FindOlder()
{
    // GoTo's indexes run through the log oldest first, then the history newest first. With 3
    // matches and 2 history lines, going older visits 2, 1, 0, 3, 4. On the last history line the
    // min keeps the place; with no history, the step past match 0 makes GoTo beep.
    const int matches = int(m_matches.size());
    if (m_historyRow >= 0) {
        GoTo(matches + std::min(m_historyRow + 1, m_history->count() - 1));
    } else if (m_current < 0) {
        GoTo(matches > 0 ? matches - 1 : matches);  // the newest first
    } else if (m_current > 0) {
        GoTo(m_current - 1);
    } else {
        GoTo(matches);  // on into the history
    }
}

void ChatFindBar::FindNewer()
{
    const int matches = int(m_matches.size());
    if (m_historyRow > 0) {
        GoTo(matches + m_historyRow - 1);
    } else if (m_historyRow == 0) {
        // Index 0, the log's oldest match, is the neighbour of the newest history line. With no
        // match in the log, row 0 is simply chosen again.
        GoTo(matches > 0 ? 0 : matches);  // back out of the history into the log
    } else if (m_current >= 0 && m_current + 1 < matches) {
        GoTo(m_current + 1);
    } else if (m_current < 0 && matches > 0) {
        GoTo(matches - 1);
    }
}

void ChatFindBar::GoTo(int index)
{
    const int matches = int(m_matches.size());
    if (index < matches) {
        m_current = index;
        m_historyRow = -1;
        m_history->setCurrentRow(-1);
        m_history->clearSelection();
        QTextCursor at = m_matches[index];
        // Works on a copy: the stored match keeps its selection for Mark, while the log gets a
        // bare cursor, so no selection of its own covers the mark.
        at.clearSelection();
        m_log.setTextCursor(at);
        m_log.ensureCursorVisible();
    } else if (index - matches < m_history->count()) {
        m_current = -1;
        m_historyRow = index - matches;
        m_history->setCurrentRow(m_historyRow);
        m_history->scrollToItem(m_history->currentItem());
    } else {
        // Returning here leaves the current place and its marks as they were.
        QApplication::beep();  // nothing older
        return;
    }
    Mark();
    ShowStatus();
}
