/*
 * Holds the fixed subject and media texts and turns numbers from records into list texts, letters
 * and a test for photographic media. Both tables are built once, on first use, by the same padding
 * helper. The text functions compare a number with the list bounds before they index a table.
 */
#include "records/lists.h"

#include "platform/text.h"

namespace varnolix {

namespace {
template <std::size_t N>
std::array<std::string, N> Padded(const std::array<const char*, N>& texts) {
  std::array<std::string, N> out;
  // Element 0 gets sixteen zero bytes and the loop starts at 1, so a list number indexes its own
  // text without subtracting one.
  out[0] = std::string(16, '\0');
  for (std::size_t i = 1; i < N; ++i) out[i] = PadTo(texts[i], 16);
  return out;
}
}  // namespace

const std::array<std::string, kSubjectCount + 1>& SubjectList() {
  static const auto list = Padded<kSubjectCount + 1>({
      "",
      "1) Still Life",
      "2) Landscape",
      "3) Portrait",
      "4) People",
      "5) Plants",
      "6) Abstract",
      " 7) Figure(s)",
      " 8) Flowers",
      " 9) Fish",
      "10) Birds",
      "11) Animals",
      "12) Other",
  });
  return list;
}

const std::array<std::string, kMediaCount + 1>& MediaList() {
  static const auto list = Padded<kMediaCount + 1>({
      "",
      " 1) Watercolor",
      " 2) Oil Sticks",
      " 3) Oil Pastels",
      " 4) Ink Wash",
      " 5) Ink Drawing",
      "  6) Pencil",
      "  7) Charcoal",
      "  8) Acrylic",
      "  9) Oil",
      " 10) Gouache",
      "11) Collage",
      "12) Mixed Media",
      "13) Construction",
      "14) Prismacolor",
      "15) Sculpture",
      " 16) Tempra",
      " 17) Photo,B&W",
      " 18) Photo,Color",
      " 19) Photo,Slide",
      " 20) Photo,Other",
  });
  return list;
}

std::string SubjectText(int subject) {
  if (subject < 1 || subject > kSubjectCount)
    return PadTo("?? (" + std::to_string(subject) + ")", 16);
  return SubjectList()[static_cast<std::size_t>(subject)];
}

std::string MediaText(int media) {
  if (media < 1 || media > kMediaCount) return PadTo("?? (" + std::to_string(media) + ")", 16);
  return MediaList()[static_cast<std::size_t>(media)];
}

bool IsPhotoMedium(int media) {
  return media >= FirstPhotoMedium && media <= kMediaCount;
}

char ListLetter(int number) {
  // 64 is the character code just before A, so 12 gives L and 20 gives T.
  return static_cast<char>(64 + number);
}

}  // namespace varnolix
