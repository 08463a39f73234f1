// GraphemeClusters.h - where a character a writer sees (an extended grapheme cluster: a letter
// with its accents, an emoji with its skin tone, a flag, a joined family) begins and ends in
// UTF-8 text, by ICU's character break rules.
#pragma once

#include <cstddef>
#include <string>

namespace platform::dom {

// The start of the cluster that ends at byte `offset` (above 0) of the data.
std::size_t clusterStartBefore(const std::string& data, std::size_t offset);
// The end of the cluster that begins at byte `offset` (below the data's size).
std::size_t clusterEndAfter(const std::string& data, std::size_t offset);
// Where Backspace at byte `offset` (above 0) starts taking: the whole cluster when it is an emoji
// (a sequence, a flag, a keycap, a skin tone), else its last code point, so that a vowel sign of
// an Indic or Thai syllable, a decomposed Hangul jamo or a combining accent goes alone and the
// letter before it stays, as the engine's Backspace does (a variation selector goes with the code
// point it selects).
std::size_t backspaceStartBefore(const std::string& data, std::size_t offset);

}  // namespace platform::dom
