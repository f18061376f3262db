#pragma once

#include "widgets/CTextView.h"

#include <functional>
#include <vector>

// A text view whose web links open when clicked: a click on the second character of a link
// up to its last one opens it; a click on its first character is an ordinary click, so a link
// can still be selected from its start.
class URLTextView : public CTextView {
    Q_OBJECT
public:
    // Opens a link; ShowURL unless replaced (tests replace it to see what would open).
    using Opener = std::function<bool(const QString& url)>;

    // A link inside a line, in characters: [start, end).
    struct LinkRange {
        int start = 0;
        int end = 0;
        bool operator==(const LinkRange&) const = default;
    };

    explicit URLTextView(QWidget* parent = nullptr);

    void SetOpener(Opener opener);

    // Letters, digits and % & + - . / : = ? _ ~ (ASCII only).
    static bool IsLinkChar(uint32_t c);
    // Length of "http://", "ftp://" or "file://" when one starts at pos, else 0.
    static int LinkPrefixLength(QStringView text, qsizetype pos);
    // The clickable links of one line, in order. A link runs over link characters; when it
    // runs up to the end of the line, its last character counts only if it is a letter, a digit
    // or "/", so a sentence that ends with a link does not drag its full stop along.
    static std::vector<LinkRange> FindLinks(QStringView line);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool OpenLinkAt(const QPoint& viewportPos);

    Opener m_opener;
};
