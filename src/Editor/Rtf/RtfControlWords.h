#pragma once

#include "Editor/Rtf/RtfReaderState.h"

#include <QByteArrayView>

#include <optional>

// What the RTF reader's control words mean, apart from the reader's own bookkeeping.
namespace vsp::rtf {

/// Whether `word` starts a destination whose content is never text (style sheets, pictures, headers,
/// footnotes, field instructions and the like).
bool isSkippedDestination(QByteArrayView word);

/// The character a control word stands for (`\emdash`, `\line`, `\tab`, `\cell`, …); none for others.
std::optional<char16_t> characterOfWord(QByteArrayView word);

/// What the character and paragraph words depend on beyond their group.
struct FormattingContext {
    /// The header named the other desktop's writer ("\cocoartf"), whose colour 1 is the default background.
    bool cocoa = false;
    /// The `\deff` font, which `\plain` returns to; -1 when none was named.
    int defaultFont = -1;
};

/// Applies a character or paragraph formatting word (`\b`, `\fs`, `\cf`, `\pard`, `\li`, `\qc`, `\tx`, …)
/// to `chars` and `para`. Parameters are clamped (lengths to ±31680 twips, sizes to the editor's largest
/// font, at most 256 tab stops); words of no formatting are ignored.
void applyFormattingWord(QByteArrayView name, bool hasParam, int param, const FormattingContext& context,
                         CharState& chars, ParaState& para);

} // namespace vsp::rtf
