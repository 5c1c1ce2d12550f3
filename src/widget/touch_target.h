#pragma once

namespace quelby {

// The least width and height of anything tapped, in pixels: a finger's size.
// Controls size their hit area from it rather than from numbers of their own.
inline constexpr int kTouchTarget = 44;

} // namespace quelby
