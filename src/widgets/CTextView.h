#pragma once

#include <QTextEdit>

class QIODevice;

// The base of the program's text views: the text sits 4 pixels inside the frame, and the view
// remembers whether the user changed its text, so a subclass can store the change once, when
// the user leaves the view (StoreChange).
class CTextView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kInset = 4;

    explicit CTextView(QWidget* parent = nullptr);

    // Called when the view loses the focus or goes away while modified; the flag is cleared
    // right after. Does nothing here.
    virtual void StoreChange() {}
    // Called for every change of the text that does not come from SetText.
    virtual void Modified() { m_modified = true; }
    bool HasBeenModified() const { return m_modified; }

    // Puts the text area back at kInset inside the frame.
    void ResetTextRect();

    // Replace the whole text (plain text, UTF-8 for the byte forms) without marking the view
    // modified.
    void SetText(const QString& text);
    void SetText(const char* text, qsizetype length);
    // Reads length bytes from offset (to the end with a negative length); false when the file
    // cannot be read, and the text is left as it was.
    bool SetText(QIODevice& file, qint64 offset = 0, qint64 length = -1);

    QString Text() const { return toPlainText(); }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OnContentsChange(int position, int removed, int added);
    void FlushChange();

    bool m_modified = false;
    bool m_settingText = false;
};
