#pragma once

namespace quelby {

class SoundPlayer;

// The sound module beside the program (its path from the program's folder,
// without the file suffix) and its one entry: a new MultimediaSoundPlayer,
// owned by the caller.
inline constexpr char kSoundModule[] = "/QuelbyPOS_sound";
using CreateSoundPlayer = SoundPlayer *(*)();
inline constexpr char kCreateSoundPlayer[] = "quelbyCreateSoundPlayer";

} // namespace quelby
