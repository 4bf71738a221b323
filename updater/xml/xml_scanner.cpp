#include "xml_scanner.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

enum class State { Start, Blanks, AfterLt, AfterBang, AfterBangDash, AfterBangBracket, Doctype };

bool IsNameStart(XmlChar c) { return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 'a'; }
bool EndsName(XmlChar c) { return XmlIsBlank(c) || c == '/' || c == '>'; }

// EndsName or the terminating NUL, in one test: all of these units lie below 64.
constexpr uint64_t kNameStops = (1ull << 0) | (1ull << '\t') | (1ull << '\n') | (1ull << '\r') | (1ull << ' ') |
                                (1ull << '/') | (1ull << '>');
bool StopsName(XmlChar c) { return c < 64 && ((kNameStops >> c) & 1) != 0; }

const char* UnterminatedKind(int type, bool inDoctype) {
  if (inDoctype || type == XML_NODE_DOCTYPE) return "Doctype";
  switch (type) {
    case XML_NODE_ELEMENT: return "Element tag";
    case XML_NODE_END_TAG: return "Element end tag";
    case XML_NODE_CDATA: return "CDATA Section";
    case XML_NODE_PI: return "Processing instruction";
    case XML_NODE_COMMENT: return "Comment";
    default: return "tag";
  }
}

// A slot of the parse stack mostly meets names of the same length again: those are copied in
// place.
void SetName(XmlString& name, const XmlChar* from, int length) {
  const size_t n = static_cast<size_t>(length);
  if (name.size() == n) {
    std::copy(from, from + n, &name[0]);
  } else {
    name.assign(from, n);
  }
}

// The common nodes' fast scan: its input and what it found.
struct CommonScan {
  XmlTokenizer& tok;
  XmlNode& node;
  const XmlChar* text;
  int type;
};

// The first offset from p whose unit is a, b or the NUL; blocks of eight units at a time
// while they lie within the known length.
int FindEither(const CommonScan& q, int p, XmlChar a, XmlChar b) {
  const XmlChar* t = q.text;
#ifdef __SSE2__
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i vz = _mm_setzero_si128();
  for (const int last = q.tok.m_nTextLength - 8; p <= last; p += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + p));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)), _mm_cmpeq_epi16(v, vz));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
#endif
  while (t[p] != 0 && t[p] != a && t[p] != b) ++p;
  return p;
}

// Blanks up to a '<' or the end, or text up to a '<' (not taken), a '>' (taken) or the end.
int ScanText(CommonScan& q, int s) {
  const XmlChar* t = q.text;
  int p = s;
  while (XmlIsBlank(t[p])) ++p;
  if (p > s && (t[p] == '<' || t[p] == 0)) {
    q.type = XML_NODE_WHITESPACE;
    return p - 1;
  }
  q.type = XML_NODE_TEXT;
  p = FindEither(q, p + 1, '<', '>');  // the unit that began the text never ends it
  return t[p] == '>' ? p : p - 1;
}

// '<' and a name-start character: the name, then the attributes up to the '>' outside
// quoted values (an "/>" after a blank, a quote or the name alone makes an empty tag).
int ScanStartTag(CommonScan& q, int s) {
  const XmlChar* t = q.text;
  int p = s + 2;
  while (!StopsName(t[p])) ++p;
  if (t[p] == 0) return -1;
  const int nameEnd = p;
  XmlChar quote = 0, prev = 0, prev2 = 0;
  bool awaiting = false;
  for (;;) {
    const XmlChar c = t[p];
    if (c == 0) return -1;
    if (quote != 0) {
      const int from = p;
      while (t[p] != 0 && t[p] != quote) ++p;
      if (t[p] == 0) return -1;
      prev2 = p > from ? t[p - 1] : prev;
      prev = quote;
      quote = 0;
      ++p;
      continue;
    }
    if (c == '>') {
      if (prev == '/' && (prev2 == 0 || XmlIsBlank(prev2) || prev2 == '\'' || prev2 == '"')) {
        q.node.m_nNodeFlags |= XML_NODE_EMPTY_TAG;
      }
      break;
    }
    if (!awaiting) {  // only an '=' (not after another) matters: a value is awaited
      if (c == '=' && prev != '=') awaiting = true;
    } else if (c == '"' || c == '\'') {
      quote = c;
      awaiting = false;
    } else if (c == '=') {
      if (prev != '=') awaiting = false;
    } else if (!XmlIsBlank(c)) {
      awaiting = false;
    }
    prev2 = prev;
    prev = c;
    ++p;
  }
  SetName(q.node.m_strName, t + s + 1, nameEnd - s - 1);
  q.type = XML_NODE_ELEMENT;
  return p;
}

// "</", the name into the tokenizer's word bounds, then anything up to the '>'.
int ScanEndTag(CommonScan& q, int s) {
  const XmlChar* t = q.text;
  int p = s + 2;
  while (!StopsName(t[p])) ++p;
  const int nameEnd = p;
  while (t[p] != 0 && t[p] != '>') ++p;
  if (t[p] == 0) return -1;
  q.tok.m_nWordStart = s + 2;
  q.tok.m_nWordEnd = nameEnd - 1;
  q.type = XML_NODE_END_TAG;
  return p;
}

// The common nodes (text, blanks, complete start and end tags) read in one tight pass with
// the same rules as the general scan; -1 leaves any other node to the general scan.
int ScanCommon(CommonScan& q, int s) {
  if (q.text[s] != '<') return ScanText(q, s);
  if (IsNameStart(q.text[s + 1])) return ScanStartTag(q, s);
  if (q.text[s + 1] == '/') return ScanEndTag(q, s);
  return -1;
}

// The scan of one node: its kind, the delimiter it waits for and the quoting inside it.
class NodeScan {
 public:
  NodeScan(XmlTokenizer& tok, XmlNode& node) : tok_(tok), node_(node), text_(tok.m_pText) {}

  int Run() {
    const int s = tok_.m_nNext;
    node_.m_nStart = s;
    node_.m_nNodeFlags = 0;
    node_.m_strName.clear();
    report_ = s;
    if (text_[s] == 0) {
      node_.m_nLength = 0;
      node_.m_nType = XML_NODE_END;
      return XML_NODE_END;
    }
    const int end = ScanAny(s);
    tok_.m_nNext = end + 1;
    node_.m_nLength = end + 1 - s;
    node_.m_nType = type_;
    return type_;
  }

 private:
  // The general scan, unit by unit through the states; the end offset of the node.
  int ScanAny(int s) {
    int end = -1;
    int p = s;
    while (end < 0) {
      p = Skip(p);
      if (text_[p] == 0) break;
      end = Step(p, text_[p]);
      ++p;
    }
    if (end < 0) {
      end = p - 1;
      if (type_ != XML_NODE_TEXT && type_ != XML_NODE_WHITESPACE) {
        node_.m_strName = XmlAsciiText(UnterminatedKind(type_, inDoctype_)) + XmlAsciiText(" at offset ") +
                          XmlIntToText(s) + XmlAsciiText(" unterminated");
        type_ = XML_NODE_ERROR;
      }
    }
    return end;
  }

  // Moves from p over the units that Step would only pass by (at most noting them as the
  // previous characters of a start tag) and returns the offset of the next unit that matters,
  // or of the terminating NUL. Most of a document is crossed here, a tight loop per kind.
  int Skip(int p) {
    const XmlChar* t = text_;
    if (collecting_) {
      while (!StopsName(t[p])) ++p;
      return p;
    }
    if (delimiter_ == nullptr) {
      if (state_ == State::Blanks) {
        while (XmlIsBlank(t[p])) ++p;
      } else if (state_ == State::Doctype) {
        while (t[p] != 0 && t[p] != '<' && t[p] != '>') ++p;
      }
      return p;
    }
    switch (type_) {
      case XML_NODE_TEXT:
        while (t[p] != 0 && t[p] != '<' && t[p] != '>') ++p;
        return p;
      case XML_NODE_ELEMENT:
        return SkipInTag(p);
      case XML_NODE_END_TAG:
      case XML_NODE_COMMENT:
      case XML_NODE_PI:
      case XML_NODE_CDATA:
        while (t[p] != 0 && t[p] != '>') ++p;
        return p;
      case XML_NODE_DOCTYPE:
        while (t[p] != 0 && t[p] != '>' && t[p] != '"' && t[p] != '\'') ++p;
        return p;
      default:
        return p;
    }
  }

  // Inside a start tag: within a quoted value only its closing quote matters; outside quotes,
  // while no value is awaited, only '=' and '>' do. The units passed become the previous ones.
  int SkipInTag(int p) {
    const XmlChar* t = text_;
    const int from = p;
    if (quote_ != 0) {
      while (t[p] != 0 && t[p] != quote_) ++p;
    } else if (!awaitingValue_) {
      while (t[p] != 0 && t[p] != '>' && t[p] != '=') ++p;
    }
    if (p - from >= 2) {
      prev2_ = t[p - 2];
      prev_ = t[p - 1];
    } else if (p - from == 1) {
      prev2_ = prev_;
      prev_ = t[from];
    }
    return p;
  }

  // Handles the unit c at offset p; returns the node's last offset once it has ended, else -1.
  int Step(int p, XmlChar c) {
    if (collecting_) {
      if (!EndsName(c)) return -1;
      if (type_ == XML_NODE_END_TAG) {
        tok_.m_nWordStart = nameStart_;
        tok_.m_nWordEnd = p - 1;
      } else {
        node_.m_strName.assign(text_ + nameStart_, text_ + p);
      }
      collecting_ = false;
      prev_ = prev2_ = 0;
    }
    if (delimiter_ != nullptr) return StepDelimited(p, c);
    return StepState(p, c);
  }

  bool Quoted() const {
    if (type_ == XML_NODE_ELEMENT || type_ == XML_NODE_ERROR) return quote_ != 0;
    if (type_ == XML_NODE_DOCTYPE) return inDouble_ || inSingle_;
    return false;
  }

  int StepDelimited(int p, XmlChar c) {
    if (c == '>' && !Quoted()) {
      report_ = p;
      bool done;
      if (delimiterLength_ == 1) {
        if (type_ == XML_NODE_ELEMENT && prev_ == '/' &&
            (prev2_ == 0 || XmlIsBlank(prev2_) || prev2_ == '\'' || prev2_ == '"')) {
          node_.m_nNodeFlags |= XML_NODE_EMPTY_TAG;
        }
        done = true;
      } else {
        done = p > delimiterLength_;
        for (int k = 0; done && k < delimiterLength_ - 1; ++k) {
          done = text_[p - (delimiterLength_ - 1) + k] == delimiter_[k];
        }
      }
      if (!done) return -1;
      if (inDoctype_) {  // the delimiter closed a declaration inside the document type
        delimiter_ = nullptr;
        state_ = State::Doctype;
        return -1;
      }
      return p;
    }
    if (c == '<' && (type_ == XML_NODE_TEXT || type_ == XML_NODE_ERROR)) return p - 1;
    if (type_ == XML_NODE_ELEMENT || type_ == XML_NODE_ERROR) {
      TrackAttribute(c);
    } else if (type_ == XML_NODE_DOCTYPE) {
      if (c == '"' && !inSingle_) inDouble_ = !inDouble_;
      if (c == '\'' && !inDouble_) inSingle_ = !inSingle_;
    }
    return -1;
  }

  void TrackAttribute(XmlChar c) {
    if (quote_ != 0) {
      if (c == quote_) quote_ = 0;
    } else if ((c == '"' || c == '\'') && awaitingValue_) {
      quote_ = c;
      awaitingValue_ = false;
    } else if (c == '=') {
      if (prev_ != '=') awaitingValue_ = !awaitingValue_;
    } else if (awaitingValue_ && !XmlIsBlank(c)) {
      awaitingValue_ = false;
    }
    prev2_ = prev_;
    prev_ = c;
  }

  void Begin(int type, const char* delimiter) {
    type_ = type;
    delimiter_ = delimiter;
    delimiterLength_ = static_cast<int>(std::char_traits<char>::length(delimiter));
    quote_ = 0;
    awaitingValue_ = inDouble_ = inSingle_ = false;
    prev_ = prev2_ = 0;
  }

  void BeginName(int type, const char* delimiter, int from) {
    Begin(type, delimiter);
    collecting_ = true;
    nameStart_ = from;
  }

  void Fail(const char* what) {
    node_.m_strName = XmlAsciiText("Incorrect ") + XmlAsciiText(what) + XmlAsciiText(" at offset ") + XmlIntToText(report_);
    Begin(XML_NODE_ERROR, ">");
  }

  int StepState(int p, XmlChar c) {
    switch (state_) {
      case State::Start:
        if (c == '<') {
          state_ = State::AfterLt;
        } else if (XmlIsBlank(c)) {
          state_ = State::Blanks;
          type_ = XML_NODE_WHITESPACE;
        } else {
          Begin(XML_NODE_TEXT, "<");
        }
        return -1;
      case State::Blanks:
        if (c == '<') return p - 1;
        if (!XmlIsBlank(c)) Begin(XML_NODE_TEXT, "<");
        return -1;
      case State::AfterLt:
        if (IsNameStart(c)) {
          BeginName(XML_NODE_ELEMENT, ">", p);
        } else if (c == '/') {
          BeginName(XML_NODE_END_TAG, ">", p + 1);
        } else if (c == '!') {
          state_ = State::AfterBang;
        } else if (c == '?') {
          BeginName(XML_NODE_PI, "?>", p + 1);
        } else {
          Fail("tag name character");
        }
        return -1;
      case State::AfterBang:
        if (c == '-') {
          state_ = State::AfterBangDash;
        } else if (!inDoctype_ && c == '[') {
          state_ = State::AfterBangBracket;
        } else if (!inDoctype_ && c == 'D') {
          inDoctype_ = true;
          state_ = State::Doctype;
        } else if (c == 'E' || c == 'A' || c == 'N') {
          Begin(XML_NODE_DOCTYPE, ">");
        } else {
          Fail("! tag");
        }
        return -1;
      case State::AfterBangDash:
        if (c == '-') {
          Begin(XML_NODE_COMMENT, "-->");
        } else {
          Fail("comment tag");
        }
        return -1;
      case State::AfterBangBracket:
        if (c == 'C') {
          Begin(XML_NODE_CDATA, "]]>");
        } else {
          Fail("tag");
        }
        return -1;
      case State::Doctype:
        if (c == '<') {
          state_ = State::AfterLt;
        } else if (c == '>') {
          type_ = XML_NODE_DOCTYPE;
          return p;
        }
        return -1;
    }
    return -1;
  }

  XmlTokenizer& tok_;
  XmlNode& node_;
  const XmlChar* text_;
  State state_ = State::Start;
  int type_ = -1;  // not yet known
  int report_ = 0;
  bool inDoctype_ = false;
  bool collecting_ = false;
  int nameStart_ = 0;
  const char* delimiter_ = nullptr;
  int delimiterLength_ = 0;
  XmlChar quote_ = 0;
  bool awaitingValue_ = false;
  bool inDouble_ = false;
  bool inSingle_ = false;
  XmlChar prev_ = 0;
  XmlChar prev2_ = 0;
};

}  // namespace

int XmlScanNode(XmlTokenizer& tok, XmlNode& node) {
  const int s = tok.m_nNext;
  if (tok.m_pText[s] != 0) {
    node.m_nNodeFlags = 0;
    CommonScan q{tok, node, tok.m_pText, -1};
    const int end = ScanCommon(q, s);
    if (end >= 0) {
      node.m_nStart = s;
      node.m_nLength = end + 1 - s;
      node.m_nType = q.type;
      tok.m_nNext = end + 1;
      return q.type;
    }
  }
  return NodeScan(tok, node).Run();
}
