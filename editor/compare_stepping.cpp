// File compare stepping: the next pair of differing lines, then the next
// place where both files agree again for two lines, within 50 lines of
// each. Both walk line records from the current ones, never from the top.
#include <cstdio>
#include <cstring>

#include "wbedit.h"

// Walks two files side by side, alternating between running through equal lines to the next
// difference and searching ahead for the place where they agree again. Each side carries its
// current line and zero-based index, which the steps move on, so each call continues from where
// the last one stopped. The results go out as a message number with two values, which
// FormatCompareStep turns into text. Two lines are equal when length and bytes agree, and a
// missing line equals only another missing line.
bool CompareLinesEqual(const LINERECORD* a, const LINERECORD* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->textLength == b->textLength &&
         (a->textLength == 0 || std::memcmp(a->text, b->text, a->textLength) == 0);
}

int StepToDifference(COMPARESIDE* first, COMPARESIDE* second) {
  // The body may follow both links: with one side missing the lines compare unequal, so both exist
  // here.
  while ((first->line || second->line) && CompareLinesEqual(first->line, second->line)) {
    first->line = first->line->next;
    ++first->index;
    second->line = second->line->next;
    ++second->index;
  }
  if (first->line == nullptr && second->line == nullptr) return CMP_NO_DIFFERENCE;
  if (first->line == nullptr) return CMP_END_FIRST;
  if (second->line == nullptr) return CMP_END_SECOND;
  return CMP_DIFFERENT;
}

// Takes the match nearest in the first file, then the nearest in the second. Two equal lines in a
// row are needed, so a file's last line cannot start a match. Without a match both sides stay
// where they were.
bool StepToMatch(COMPARESIDE* first, COMPARESIDE* second) {
  LINERECORD* a = first->line;
  for (uint32_t i = 0; a && i < kCompareLookAhead; ++i, a = a->next) {
    LINERECORD* b = second->line;
    for (uint32_t j = 0; b && j < kCompareLookAhead; ++j, b = b->next) {
      if (a->next == nullptr || b->next == nullptr) continue;
      if (!CompareLinesEqual(a, b) || !CompareLinesEqual(a->next, b->next)) continue;
      first->line = a;
      first->index += i;
      second->line = b;
      second->index += j;
      return true;
    }
  }
  return false;
}

COMPARESTEP NextDifferenceStep(COMPARESIDE* first, COMPARESIDE* second, bool firstStep) {
  COMPARESTEP step = {};
  switch (StepToDifference(first, second)) {
    case CMP_NO_DIFFERENCE:
      step.messageId = firstStep ? IDS_NO_DIFFERENCES : IDS_NO_MORE_DIFFERENCES;
      break;
    case CMP_END_FIRST:
      // For the end of a file the first value is the file's number, 1 or 2, not a line.
      step = {IDS_END_OF_FILE, 1, 0};
      break;
    case CMP_END_SECOND:
      step = {IDS_END_OF_FILE, 2, 0};
      break;
    default:
      // Indexes count from 0 and the shown line numbers from 1.
      step.first = first->index + 1;
      step.second = second->index + 1;
      step.messageId = step.first == step.second ? IDS_DIFFER_AT : IDS_DIFFER_AT_BOTH;
      break;
  }
  return step;
}

COMPARESTEP NextMatchStep(COMPARESIDE* first, COMPARESIDE* second) {
  if (!StepToMatch(first, second)) return {IDS_NO_MATCH, 0, 0};
  COMPARESTEP step = {0, first->index + 1, second->index + 1};
  step.messageId = step.first == step.second ? IDS_MATCH_AT : IDS_MATCH_AT_BOTH;
  return step;
}

int FormatCompareStep(const COMPARESTEP& step, char* out, size_t outSize) {
  const char* format = GetResString(step.messageId);
  if (step.messageId == IDS_END_OF_FILE)
    return std::snprintf(out, outSize, format, int(step.first));
  // The resource formats are fixed texts of the editor, not outside input.
  return std::snprintf(out, outSize, format, (unsigned long)step.first, (unsigned long)step.second);
}
