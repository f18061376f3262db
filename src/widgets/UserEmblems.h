#pragma once

#include <QString>

#include <cstdint>

class QPainter;
class QRect;

// What a user refuses (status bits 2 and 3) shown beside the name: a message or a private chat
// picture, crossed out, one after the other; and the tool tip that explains a user's status.
namespace UserEmblems {

constexpr int kSize = 12;
constexpr int kGap = 3;

// The width the emblems of these flags take, 0 when there are none.
int Width(uint16_t flags);
// Draws them from x = left, centred in the row's height.
void Draw(QPainter& painter, const QRect& row, int left, uint16_t flags);
// "Away", "Administrator", "Refuses private messages", "Refuses private chat", one a line;
// empty for none.
QString ToolTip(uint16_t flags);

}  // namespace UserEmblems
