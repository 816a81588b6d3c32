// Strict readers of the CSV, JSON and SVG that wthor-dump writes, so that the tests compare what
// a consumer would read rather than bytes by eye. Each accepts only its grammar (RFC 4180 with CR
// LF line ends; RFC 8259; the XML 1.0 that an SVG file needs: a declaration, elements,
// attributes in double quotes, text, the five predefined entities) and says where the input
// breaks it.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dump_parsers {

// ---- CSV ----

// The records of `in`, each a list of fields; false, with the offset in `error`, when `in` is no
// RFC 4180 text: a quote inside an unquoted field, a lone CR or LF outside quotes, text after a
// closing quote, an unclosed quote, a last record without its CR LF.
inline bool ParseCsv(std::string_view in, std::vector<std::vector<std::string>>& records,
                     std::string& error) {
  // Clearing first lets a caller reuse the vector. A record is added once its CR LF has been read,
  // so after a failure the vector holds the records completed before the broken one.
  records.clear();
  size_t at = 0;
  // Captures `at` by reference, so the message carries the offset where the scan stands at the
  // moment of failure. It returns false so that a caller can write `return fail(...)`.
  const auto fail = [&](const char* what) {
    error = std::string(what) + " at byte " + std::to_string(at);
    return false;
  };
  // One turn reads one record with its CR LF. Empty input therefore gives no records, a final CR
  // LF adds no empty record after it, and a line holding nothing but CR LF is a record of one
  // empty field.
  while (at < in.size()) {
    std::vector<std::string> record;
    for (;;) {
      std::string field;
      if (at < in.size() && in[at] == '"') {
        // The `++at` in the loop's start steps over the opening quote. Up to the closing quote,
        // commas, CR and LF are plain content, which is how a name with a line break comes back
        // whole.
        for (++at;; ++at) {
          if (at >= in.size()) return fail("unclosed quote");
          if (in[at] != '"') {
            field += in[at];
          } else if (at + 1 < in.size() && in[at + 1] == '"') {
            // A doubled quote stands for one: the field "say ""hi""" reads as say "hi". The extra
            // step skips the second quote of the pair, so it cannot be taken for the closing one.
            field += '"';
            ++at;
          } else {
            ++at;
            break;
          }
        }
      } else {
        // Stops at a comma or CR without consuming it. A CR that no LF follows is caught by the CR
        // LF check below, which quoted and unquoted fields share.
        for (; at < in.size() && in[at] != ',' && in[at] != '\r'; ++at) {
          if (in[at] == '"') return fail("quote in an unquoted field");
          if (in[at] == '\n') return fail("line feed without carriage return");
          field += in[at];
        }
      }
      record.push_back(std::move(field));
      if (at < in.size() && in[at] == ',') {
        ++at;
        continue;
      }
      // At the end of the input `substr` gives an empty view instead of throwing, so a last record
      // without CR LF fails here. Text after a closing quote fails here too.
      if (in.substr(at, 2) != "\r\n") return fail("no CR LF after a field");
      at += 2;
      break;
    }
    records.push_back(std::move(record));
  }
  return true;
}

// ---- JSON ----

struct TJsonMember;

// A member is a struct of its own: std::pair<std::string, TJson> would need TJson complete
// inside TJson, which libstdc++'s pair refuses under clang.
struct TJson {
  enum class TType { Null, Bool, Number, String, Array, Object };
  TType Type = TType::Null;
  // A Bool keeps its word here as well, "true" or "false". Because a number stays as written, a
  // comparison tells 33 from 33.0.
  std::string Text;                  // a number as written; a string in UTF-8
  std::vector<TJson> Items;          // an array's
  std::vector<TJsonMember> Members;  // an object's, in their order
};

// TJson holds a vector of this type before it is complete, which std::vector allows as long as the
// type is completed before the vector's members are used.
struct TJsonMember {
  std::string Name;
  TJson Value;
};

// A recursive descent reader over one cursor, `At_`: a method starts at the cursor and, on
// success, leaves it just past what it read. The cursor is not reset, so one object reads one
// text, and that text must outlive the reader because `In_` is a view.
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view in) : In_(in) {}

  // The one value that `in` holds; false, with the offset in `error`, for anything else.
  bool Read(TJson& value, std::string& error) {
    SkipSpace();
    if (!Value(value, 0)) {
      // The offset is where reading stopped. String and Hex4 step over a byte before judging it,
      // so for their errors it can lie just after the offending byte.
      error = Error_ + " at byte " + std::to_string(At_);
      return false;
    }
    SkipSpace();
    // Refuses a second value, as in "{}{}". The JSON Lines check depends on this to hold a line to
    // one object.
    if (At_ != In_.size()) {
      error = "text after the value at byte " + std::to_string(At_);
      return false;
    }
    return true;
  }

 private:
  bool Fail(const char* what) {
    Error_ = what;
    return false;
  }

  // JSON knows just these four space characters; std::isspace would also let vertical tab and form
  // feed pass.
  void SkipSpace() {
    while (At_ < In_.size() &&
           (In_[At_] == ' ' || In_[At_] == '\t' || In_[At_] == '\n' || In_[At_] == '\r'))
      ++At_;
  }

  // Does not look at what follows the word: "nullx" passes here and is refused by the caller,
  // which finds x where a comma, a bracket or the end must be.
  bool Literal(std::string_view word) {
    if (In_.substr(At_, word.size()) != word) return Fail("unknown literal");
    At_ += word.size();
    return true;
  }

  bool Digits() {
    const size_t start = At_;
    while (At_ < In_.size() && In_[At_] >= '0' && In_[At_] <= '9') ++At_;
    return At_ > start;
  }

  // The caller has already seen a '-' or a digit at the cursor, so the first access is in range. A
  // leading zero stands alone: "012" reads as 0, and the 1 left over then fails in the caller.
  bool Number(TJson& value) {
    const size_t start = At_;
    if (In_[At_] == '-') ++At_;
    if (At_ < In_.size() && In_[At_] == '0') {
      ++At_;
    } else if (!Digits()) {
      return Fail("number without digits");
    }
    if (At_ < In_.size() && In_[At_] == '.') {
      ++At_;
      if (!Digits()) return Fail("fraction without digits");
    }
    if (At_ < In_.size() && (In_[At_] == 'e' || In_[At_] == 'E')) {
      ++At_;
      if (At_ < In_.size() && (In_[At_] == '+' || In_[At_] == '-')) ++At_;
      if (!Digits()) return Fail("exponent without digits");
    }
    value.Type = TJson::TType::Number;
    value.Text = std::string(In_.substr(start, At_ - start));
    return true;
  }

  bool Hex4(uint32_t& code) {
    if (At_ + 4 > In_.size()) return Fail("short \\u escape");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = In_[At_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return Fail("bad hex digit in \\u escape");
      code = code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }

  // Expects a code point up to 0x10FFFF that is no surrogate, which String ensures. For 0xE9 the
  // two bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool String(std::string& out) {
    ++At_;  // the opening quote
    for (;;) {
      if (At_ >= In_.size()) return Fail("unclosed string");
      // Unsigned, because with a signed char the bytes from 0x80 would be negative and fail the
      // control character test. They are copied without a UTF-8 check, so callers run IsUtf8 over
      // the whole text.
      const unsigned char c = static_cast<unsigned char>(In_[At_++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (At_ >= In_.size()) return Fail("unfinished escape");
      const char e = In_[At_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t code;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low;
            if (In_.substr(At_, 2) != "\\u") return Fail("lone high surrogate");
            At_ += 2;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("bad low surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return Fail("lone low surrogate");
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          return Fail("unknown escape");
      }
    }
  }

  bool Value(TJson& value, int depth) {
    // The outermost value has depth 0. The limit bounds the recursion, so deeply nested input ends
    // in an error rather than in an exhausted stack.
    if (depth > 64) return Fail("nested too deep");
    if (At_ >= In_.size()) return Fail("no value");
    const char c = In_[At_];
    if (c == '"') {
      value.Type = TJson::TType::String;
      return String(value.Text);
    }
    if (c == '[' || c == '{') {
      const bool object = c == '{';
      value.Type = object ? TJson::TType::Object : TJson::TType::Array;
      ++At_;
      SkipSpace();
      // An empty container is settled before the loop. Inside the loop a comma must be followed by
      // another item, so "[1,]" fails with "no value" and an object's trailing comma with "member
      // without a name".
      if (At_ < In_.size() && In_[At_] == (object ? '}' : ']')) {
        ++At_;
        return true;
      }
      for (;;) {
        SkipSpace();
        TJson item;
        if (object) {
          std::string name;
          if (At_ >= In_.size() || In_[At_] != '"') return Fail("member without a name");
          if (!String(name)) return false;
          SkipSpace();
          if (At_ >= In_.size() || In_[At_] != ':') return Fail("no colon after a name");
          ++At_;
          SkipSpace();
          if (!Value(item, depth + 1)) return false;
          value.Members.push_back({std::move(name), std::move(item)});
        } else {
          if (!Value(item, depth + 1)) return false;
          value.Items.push_back(std::move(item));
        }
        SkipSpace();
        if (At_ < In_.size() && In_[At_] == ',') {
          ++At_;
          continue;
        }
        if (At_ < In_.size() && In_[At_] == (object ? '}' : ']')) {
          ++At_;
          return true;
        }
        return Fail(object ? "no comma or } in an object" : "no comma or ] in an array");
      }
    }
    if (c == 't' || c == 'f') {
      value.Type = TJson::TType::Bool;
      value.Text = c == 't' ? "true" : "false";
      return Literal(value.Text);
    }
    // Sets no field: the value counts as Null because it arrives freshly made, with Null as its
    // default type.
    if (c == 'n') return Literal("null");
    if (c == '-' || (c >= '0' && c <= '9')) return Number(value);
    return Fail("no value");
  }

  std::string_view In_;
  size_t At_ = 0;
  std::string Error_;
};

// True when `bytes` is valid UTF-8 (RFC 3629: no overlong forms, no surrogates, at most
// U+10FFFF), as a JSON text must be.
inline bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = b(i);
    size_t length = 1;
    uint32_t code = lead;
    if (lead >= 0x80) {
      // Leads 0xC0 and 0xC1 could start nothing but overlong forms, and those from 0xF5 would lie
      // above U+10FFFF, so both ranges fall through to the refusal.
      if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
      else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
      else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
      else
        return false;
      if (i + length > bytes.size()) return false;
      for (size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return false;
        code = code << 6 | (b(i + k) & 0x3F);
      }
      // The least code point that needs this length. E0 80 AF decodes to 0x2F, below 0x800, and is
      // refused as overlong; F4 90 80 80 decodes to 0x110000 and is refused as too large.
      const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    i += length;
  }
  return true;
}

// The code points of `bytes`, which IsUtf8 accepts.
inline std::vector<uint32_t> CodePoints(std::string_view bytes) {
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte alone gives the length, which holds just for valid UTF-8. C3 A9 has length 2
    // and gives 3 << 6 | 0x29 = 0xE9.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1Fu
                    : length == 3 ? lead & 0x0Fu
                                  : lead & 0x07u;
    for (size_t k = 1; k < length; ++k)
      code = code << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
    codes.push_back(code);
    i += length;
  }
  return codes;
}

// ---- XML (SVG) ----

struct TXml {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Attributes;  // in their order, decoded
  std::vector<TXml> Children;
  std::string Text;  // the element's own text, entities decoded

  // The attribute `name`; "" when there is none.
  std::string Attribute(std::string_view name) const {
    // The first match wins, and an empty result does not tell an empty attribute from an absent
    // one.
    for (const auto& [key, value] : Attributes)
      if (key == name) return value;
    return "";
  }
};

// Reads recursively over one cursor like the JSON reader, but writes its message with the offset
// straight into the caller's string. Comments, CDATA and a DOCTYPE are refused: after their '<'
// comes no name.
class TXmlReader {
 public:
  explicit TXmlReader(std::string_view in) : In_(in) {}

  // The root element of a document: an optional <?xml ...?> declaration, one element, space.
  bool Read(TXml& root, std::string& error) {
    if (In_.substr(0, 5) == "<?xml") {
      const size_t end = In_.find("?>");
      if (end == std::string_view::npos) return Fail(error, "unclosed declaration");
      At_ = end + 2;
    }
    SkipSpace();
    if (!Element(root, error)) return false;
    SkipSpace();
    if (At_ != In_.size()) return Fail(error, "text after the root element");
    return true;
  }

 private:
  bool Fail(std::string& error, const char* what) {
    error = std::string(what) + " at byte " + std::to_string(At_);
    return false;
  }

  void SkipSpace() {
    while (At_ < In_.size() &&
           (In_[At_] == ' ' || In_[At_] == '\n' || In_[At_] == '\t' || In_[At_] == '\r'))
      ++At_;
  }

  std::string Name() {
    const size_t start = At_;
    while (At_ < In_.size() && (std::isalnum(static_cast<unsigned char>(In_[At_])) ||
                                In_[At_] == '-' || In_[At_] == ':' || In_[At_] == '_'))
      ++At_;
    return std::string(In_.substr(start, At_ - start));
  }

  // Text up to `end`, its entities decoded; false for a '<', a bare '&' or a control byte.
  bool Decoded(char end, std::string& out, std::string& error) {
    // Stops in front of `end` or at the end of the input, and returns true for both, so the caller
    // has to check which it was. Text is appended to `out`.
    while (At_ < In_.size() && In_[At_] != end) {
      const auto c = static_cast<unsigned char>(In_[At_]);
      if (c == '<' && end == '"') return Fail(error, "'<' in an attribute");
      if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') return Fail(error, "control byte");
      if (c != '&') {
        out += static_cast<char>(c);
        ++At_;
        continue;
      }
      static const std::pair<std::string_view, char> entities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool known = false;
      // Decoded characters go to `out` and are not scanned again, so "&amp;lt;" becomes "&lt;" and
      // no further. Numeric references such as &#233; count as unknown.
      for (const auto& [entity, character] : entities)
        if (In_.substr(At_, entity.size()) == entity) {
          out += character;
          At_ += entity.size();
          known = true;
          break;
        }
      if (!known) return Fail(error, "unknown entity");
    }
    return true;
  }

  bool Element(TXml& element, std::string& error) {
    if (At_ >= In_.size() || In_[At_] != '<') return Fail(error, "no element");
    ++At_;
    element.Name = Name();
    if (element.Name.empty()) return Fail(error, "element without a name");
    for (;;) {
      SkipSpace();
      if (In_.substr(At_, 2) == "/>") {
        At_ += 2;
        return true;
      }
      if (At_ < In_.size() && In_[At_] == '>') {
        ++At_;
        break;
      }
      std::string key = Name(), value;
      if (key.empty() || In_.substr(At_, 2) != "=\"") return Fail(error, "malformed attribute");
      At_ += 2;
      if (!Decoded('"', value, error)) return false;
      // Decoded also succeeds when the input runs out, so the closing quote must be confirmed
      // before the cursor steps over it.
      if (At_ >= In_.size()) return Fail(error, "unclosed attribute");
      ++At_;
      element.Attributes.emplace_back(std::move(key), std::move(value));
    }
    for (;;) {
      // Appends to the same text on each turn, so the pieces around children run together:
      // <a>x<b/>y</a> has the text "xy".
      if (!Decoded('<', element.Text, error)) return false;
      if (At_ >= In_.size()) return Fail(error, "unclosed element");
      if (In_.substr(At_, 2) == "</") {
        At_ += 2;
        // Name() must be evaluated first, because it moves the cursor to the '>' that the other
        // two conditions look at.
        if (Name() != element.Name || At_ >= In_.size() || In_[At_] != '>')
          return Fail(error, "mismatched closing tag");
        ++At_;
        return true;
      }
      TXml child;
      if (!Element(child, error)) return false;
      element.Children.push_back(std::move(child));
    }
  }

  std::string_view In_;
  size_t At_ = 0;
};

}  // namespace dump_parsers
