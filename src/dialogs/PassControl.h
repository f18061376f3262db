#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

// A password field: it shows one "*" per character and keeps the real text (UTF-8) apart.
// It edits at the caret like any other field: the n-th mask always stands for the n-th
// character of the real text. Every way of putting text into the field (keys, paste, input
// methods) goes through the real text; nothing shows the password in the clear.
class PassControl : public QLineEdit {
    Q_OBJECT
public:
    static constexpr char kMask = '*';

    explicit PassControl(QWidget* parent = nullptr);
    ~PassControl() override;

    const std::string& actualText() const { return m_text; }

    // The real text becomes a copy of text; the field shows one mask per UTF-8 character.
    void SetText(std::string_view text);

    // Appends bytes to the real text (the field is not redrawn).
    void PushChar(std::string_view bytes);
    // Removes the last UTF-8 character of the real text (the field is not redrawn).
    void PopChar();

    // Characters in a UTF-8 text: every byte that does not continue a sequence.
    static int CountChars(std::string_view text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Replaces `removed` characters from character `start` of the real text by `inserted`, and
    // shows the masks again with the caret after what was inserted.
    void Edit(int start, int removed, const QString& inserted);
    // Typing or pasting: replaces the selection, or inserts at the caret.
    void Insert(const QString& text);
    void Backspace();
    void Delete();
    // The byte offset of character `index` of the real text.
    size_t ByteOffset(int index) const;
    void Paste();
    void Wipe();

    std::string m_text;
};
