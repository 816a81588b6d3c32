/*
 * Writes a table row by row to a stream, each cell passing first through the character conversion
 * and then through the quoting of the format. The calls must come in the order StartTable,
 * WriteRow for each record, EndTable, because they share the row count: the first resets it, the
 * second raises it, and JSON places its commas and its closing bracket by it.
 */
#include "dump/table.h"

#include <cstdint>

#include "io/shown.h"

namespace wthor_dump {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, 0 when it starts with none.
size_t Utf8SequenceLength(std::string_view text) {
  // `text` must not be empty, as its first byte is read unchecked; both callers pass a rest that
  // begins at a valid index.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  uint32_t low = 0x80, high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // The size is compared first, so a sequence cut off at the end of the text gives 0 and nothing
  // past the end is read.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

void AppendUnicodeEscape(std::string& out, uint8_t value) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += "\\u00";
  out += Hex[value >> 4];
  out += Hex[value & 15];
}

// No separator is put between the items: "f5" and "d6" become "f5d6".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item;
  return text;
}

std::string JsonValue(const TValue& cell, bool latin1) {
  switch (cell.Kind) {
    case TValueKind::Number:
      // Goes out without quotes or checks, so the text must already be a valid JSON number.
      return cell.Text;
    case TValueKind::Text:
      return JsonString(cell.Text, latin1);
    case TValueKind::List: {
      std::string list = "[";
      for (size_t i = 0; i < cell.Items.size(); ++i) {
        if (i > 0) list += ',';
        list += JsonString(cell.Items[i]);
      }
      return list + "]";
    }
  }
  return "";
}

std::string PlainValue(const TValue& cell, const TCellText& text) {
  if (cell.Kind == TValueKind::List) return Joined(cell.Items);
  if (cell.Kind != TValueKind::Text) return cell.Text;
  // Decoding comes before escaping, so Shown receives the UTF-8 and not the file's bytes.
  const std::string decoded = text.Latin1 ? Latin1ToUtf8(cell.Text) : cell.Text;
  return text.Escape ? wthorize::Shown(decoded) : decoded;
}

}  // namespace

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // For 233 (0xE9): 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give 0xA9.
      text += static_cast<char>(0xC0 | byte >> 6);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

std::string ValidUtf8OrLatin1(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size();) {
    // ASCII is settled here because Utf8SequenceLength returns 0 for it, the same as for an
    // invalid byte.
    const size_t length =
        static_cast<uint8_t>(bytes[i]) < 0x80 ? 1 : Utf8SequenceLength(bytes.substr(i));
    if (length == 0) {
      // Only one byte is consumed, so a valid sequence right after a broken one is still
      // recognised.
      text += Latin1ToUtf8(bytes.substr(i, 1));
      ++i;
    } else {
      text += bytes.substr(i, length);
      i += length;
    }
  }
  return text;
}

std::string JsonString(std::string_view text, bool latin1) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      AppendUnicodeEscape(out, c);
    } else if (c >= 0x80) {
      const size_t length = latin1 ? 0 : Utf8SequenceLength(text.substr(i));
      if (length == 0) {
        AppendUnicodeEscape(out, c);
      } else {
        out += text.substr(i, length);
        i += length;
        // `i` is already past the sequence; the increment below would skip a byte.
        continue;
      }
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

void StartTable(TTable& table) {
  table.Rows = 0;
  // Returns before Out is dereferenced, so it may stay null for this format.
  if (table.Format == TFormat::Nothing) return;
  std::ostream& out = *table.Out;
  switch (table.Format) {
    case TFormat::Text:
    case TFormat::Csv: {
      const char* separator = table.Format == TFormat::Text ? "\t" : ",";
      // Column names are written without CSV quoting, so they must hold no comma, quote or line
      // break.
      for (size_t i = 0; i < table.Columns.size(); ++i)
        out << (i > 0 ? separator : "") << table.Columns[i];
      out << (table.Format == TFormat::Text ? "\n" : "\r\n");
      break;
    }
    case TFormat::Json:
      out << "[\n";
      break;
    case TFormat::Jsonl:
    case TFormat::Nothing:
      break;
  }
}

void WriteRow(TTable& table, const std::vector<TValue>& cells) {
  // Counted before the format is looked at, so rows count even when nothing is written.
  ++table.Rows;
  if (table.Format == TFormat::Nothing) return;
  std::string line;
  switch (table.Format) {
    case TFormat::Text:
      for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        line += PlainValue(cells[i], table.Cells);
      }
      line += '\n';
      break;
    case TFormat::Csv:
      for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ',';
        // Escaping is switched off whatever the table says: CSV keeps control bytes as they are.
        line += CsvField(PlainValue(cells[i], {table.Cells.Latin1, false}));
      }
      line += "\r\n";
      break;
    case TFormat::Json:
    case TFormat::Jsonl:
      // The comma goes before a row, since a row cannot know whether another follows.
      if (table.Format == TFormat::Json && table.Rows > 1) line += ",\n";
      line += '{';
      for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ',';
        // Needs a column name for each cell, so `cells` must not be longer than Columns.
        line += JsonString(table.Columns[i]);
        line += ':';
        line += JsonValue(cells[i], table.Cells.Latin1);
      }
      line += '}';
      if (table.Format == TFormat::Jsonl) line += '\n';
      break;
    case TFormat::Nothing:
      break;
  }
  *table.Out << line;
}

void EndTable(TTable& table) {
  // An empty table closes as "[\n]\n", still a valid array.
  if (table.Format == TFormat::Json) *table.Out << (table.Rows > 0 ? "\n]\n" : "]\n");
}

}  // namespace wthor_dump
