/*
 * Stores, compares, parses and prints JSON values. Parsing runs a recursive descent over UTF-8
 * bytes and builds the tree through insert and list appends, so key order and the integer/real
 * distinction survive. Printing walks the same tree recursively in one of two forms, strict JSON
 * or the unquoted signature text, and both take their real numbers from numberText. The type tag
 * decides which member of a value is meaningful, and the accessors check it or rely on the other
 * members being empty. Parse errors travel up as false returns, with the first message kept in the
 * parser.
 */
#include "common/json_value.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>

JsonValue::JsonValue(const JsonValue &other) = default;
JsonValue::JsonValue(JsonValue &&other) noexcept = default;
JsonValue &JsonValue::operator=(const JsonValue &other) = default;
JsonValue &JsonValue::operator=(JsonValue &&other) noexcept = default;
JsonValue::~JsonValue() = default;

JsonValue::JsonValue(const Object &o) : m_type(Type::Object) {
    // Later duplicates replace earlier ones, keeping the first position.
    for (const auto &m : o)
        insert(m.first, m.second);
}

qint64 JsonValue::toInt() const {
    if (m_type == Type::Int)
        return m_int;
    if (m_type == Type::Double) {
        // NaN would fail both range tests below and reach the cast, so non-finite values leave
        // here; infinities thus give 0, not a clamped limit.
        if (!std::isfinite(m_double))
            return 0;
        const double t = std::trunc(m_double);
        // The bound is 2^63. Casting a real outside the qint64 range is undefined, so such values
        // clamp to the nearest limit: 1e19 gives the maximum, -1e19 the minimum.
        if (t >= 9.2233720368547758e18 || t <= -9.2233720368547758e18)
            return t > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return static_cast<qint64>(t);
    }
    return 0;
}

double JsonValue::toDouble() const {
    if (m_type == Type::Int)
        return static_cast<double>(m_int);
    if (m_type == Type::Double)
        return m_double;
    return 0;
}

// Linear scan in insertion order. The pointer refers into this object's own list, so it must not
// be used after the object is changed or destroyed.
const JsonValue *JsonValue::find(const QString &key) const {
    if (m_type != Type::Object)
        return nullptr;
    for (const auto &m : m_object)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

bool JsonValue::contains(const QString &key) const { return find(key) != nullptr; }

JsonValue JsonValue::value(const QString &key) const {
    const JsonValue *v = find(key);
    return v ? *v : JsonValue();
}

void JsonValue::insert(const QString &key, const JsonValue &value) {
    // A Null turns into an object on its first insert, so a default-constructed value can be
    // filled directly. Other non-object types ignore the call.
    if (m_type == Type::Null) {
        m_type = Type::Object;
    }
    if (m_type != Type::Object)
        return;
    for (auto &m : m_object) {
        if (m.first == key) {
            m.second = value;
            return;
        }
    }
    m_object.append({key, value});
}

void JsonValue::remove(const QString &key) {
    if (m_type != Type::Object)
        return;
    m_object.removeIf([&](const Member &m) { return m.first == key; });
}

QStringList JsonValue::keys() const {
    QStringList out;
    for (const auto &m : m_object)
        out.append(m.first);
    return out;
}

void JsonValue::append(const JsonValue &value) {
    // As with insert, a Null adopts the container type on first use. A list that may stay empty
    // has to start from makeArray, or it remains Null and prints as null instead of [].
    if (m_type == Type::Null)
        m_type = Type::Array;
    if (m_type == Type::Array)
        m_array.append(value);
}

qsizetype JsonValue::size() const {
    if (m_type == Type::Object)
        return m_object.size();
    if (m_type == Type::Array)
        return m_array.size();
    return 0;
}

// Types must match first, so Int 1 and Double 1.0 are unequal. Objects compare as ordered lists:
// the same members in another order are unequal too.
bool operator==(const JsonValue &a, const JsonValue &b) {
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case JsonValue::Type::Null: return true;
    case JsonValue::Type::Bool:
    // A Bool is held as 0 or 1 in m_int, so it shares the integer comparison.
    case JsonValue::Type::Int: return a.m_int == b.m_int;
    case JsonValue::Type::Double: return a.m_double == b.m_double;
    case JsonValue::Type::String: return a.m_string == b.m_string;
    case JsonValue::Type::Array: return a.m_array == b.m_array;
    case JsonValue::Type::Object: return a.m_object == b.m_object;
    }
    return false;
}

QString JsonValue::numberText(double d) {
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero also equals 0, so the sign has to come from signbit.
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits and decimal exponent, then lay them out as ECMAScript does.
    char buf[64];
    // Without a precision, to_chars yields the fewest digits that read back as d. The scientific
    // format guarantees the 'e' searched for below, and such a text is far shorter than the
    // buffer, so the result code is not examined.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = false;
    if (!sci.empty() && sci[0] == '-') {
        negative = true;
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int k = int(digits.size());
    // For 1234.5 the scientific text is 1.2345e+03, so digits is "12345", k is 5 and n is 4: the
    // point belongs after the fourth digit.
    const int n = exp10 + 1;  // position of the decimal point relative to the digits

    std::string out;
    // Integral values: 1200 has digits "12" and n = 4, so two zeros are added, then ".0" to mark
    // it as a real.
    if (k <= n && n <= 21) {
        out = digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 1234.5 splits into "1234" and "5".
        out = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00015 has digits "15" and n = -3, so three zeros follow the point.
        // The smallest power of ten laid out this way is 1e-6; 1e-7 has n = -6 and takes the
        // exponent form.
        out = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        // One digit stands before the point, so the exponent is n - 1: 1.5e-7 has n = -6 and
        // prints as "1.5e-7", 1e21 as "1e+21". A single digit gets no point.
        const int e = n - 1;
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += "e";
        out += (e >= 0 ? "+" : "-");
        out += std::to_string(std::abs(e));
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {

void writeUtf8Run(QByteArray &out, QStringView run);

// A lone surrogate (legal in a JSON escape) has no UTF-8 form; it is written as \uXXXX so the
// text reads back to the same string.
void writeJsonString(QByteArray &out, const QString &s) {
    out += '"';
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // A complete pair stays in the current run, so that toUtf8 sees both halves together and
        // encodes them as one character.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(c))
            continue;
        // The text before the lone surrogate goes out first to keep the order; the next run then
        // starts after it.
        writeUtf8Run(out, QStringView(s).mid(runStart, i - runStart));
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
        out += esc;
        runStart = i + 1;
    }
    writeUtf8Run(out, QStringView(s).mid(runStart));
    out += '"';
}

void writeUtf8Run(QByteArray &out, QStringView run) {
    const QByteArray utf8 = run.toUtf8();
    for (char ch : utf8) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the control
        // character test below. Working byte by byte is enough because every byte of a multi-byte
        // UTF-8 character is at least 0x80 and cannot match an escaped ASCII character.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += ch;
            }
        }
    }
}

// Recursive; members are written in stored order without spaces, so equal values give the same
// bytes.
void writeJson(QByteArray &out, const JsonValue &v) {
    switch (v.type()) {
    case JsonValue::Type::Null: out += "null"; break;
    case JsonValue::Type::Bool: out += v.toBool() ? "true" : "false"; break;
    case JsonValue::Type::Int: out += QByteArray::number(v.toInt()); break;
    case JsonValue::Type::Double: {
        const double d = v.toDouble();
        // JSON has no NaN or infinity; null is what a JSON encoder must write instead.
        out += std::isfinite(d) ? JsonValue::numberText(d).toLatin1() : QByteArray("null");
        break;
    }
    case JsonValue::Type::String: writeJsonString(out, v.toString()); break;
    case JsonValue::Type::Array: {
        out += '[';
        bool first = true;
        for (const auto &e : v.toArray()) {
            if (!first)
                out += ',';
            first = false;
            writeJson(out, e);
        }
        out += ']';
        break;
    }
    case JsonValue::Type::Object: {
        out += '{';
        bool first = true;
        for (const auto &m : v.toObject()) {
            if (!first)
                out += ',';
            first = false;
            writeJsonString(out, m.first);
            out += ':';
            writeJson(out, m.second);
        }
        out += '}';
        break;
    }
    }
}

// Strings go out without quotes or escapes, and NaN and infinities keep their names instead of
// becoming null. The spaces after commas and colons are part of the signed text, so changing them
// changes the signature.
void writeSign(QString &out, const JsonValue &v) {
    switch (v.type()) {
    case JsonValue::Type::Null: out += u"null"; break;
    case JsonValue::Type::Bool: out += v.toBool() ? u"true" : u"false"; break;
    case JsonValue::Type::Int: out += QString::number(v.toInt()); break;
    case JsonValue::Type::Double: out += JsonValue::numberText(v.toDouble()); break;
    case JsonValue::Type::String: out += v.toString(); break;
    case JsonValue::Type::Array: {
        out += u'[';
        bool first = true;
        for (const auto &e : v.toArray()) {
            if (!first)
                out += u", ";
            first = false;
            writeSign(out, e);
        }
        out += u']';
        break;
    }
    case JsonValue::Type::Object: {
        out += u'{';
        bool first = true;
        for (const auto &m : v.toObject()) {
            if (!first)
                out += u", ";
            first = false;
            out += m.first;
            out += u": ";
            writeSign(out, m.second);
        }
        out += u'}';
        break;
    }
    }
}

// Cursor over bytes it does not own, which must outlive it; end is one past the last byte. Each
// parse function starts with p on its first byte and on success leaves p just after what it
// consumed. On failure p stays near the offending byte, which is what offset reports.
class Parser {
public:
    Parser(const char *b, const char *e) : p(b), end(e) {}

    bool parseDocument(JsonValue &out) {
        skipWs();
        if (!parseValue(out, 0))
            return false;
        skipWs();
        // The input must hold exactly one value: "1 2" fails here at offset 2.
        if (p != end)
            return fail("trailing characters");
        return true;
    }

    QString error;
    qsizetype offset(const char *begin) const { return p - begin; }

private:
    const char *p;
    const char *end;

    bool fail(const char *what) {
        // The first message wins. Returning false lets callers report and leave in one statement.
        if (error.isEmpty())
            error = QString::fromLatin1(what);
        return false;
    }

    void skipWs() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool literal(const char *word) {
        const size_t n = std::strlen(word);
        // The length test comes first so that memcmp cannot read past the end. Characters after
        // the word are left to the caller: in "nullx" the x is rejected as trailing.
        if (size_t(end - p) < n || std::memcmp(p, word, n) != 0)
            return fail("invalid literal");
        p += n;
        return true;
    }

    bool parseValue(JsonValue &out, int depth) {
        // Depth is 0 at the top and grows by one per array or object. The limit bounds the
        // recursion, so extreme nesting ends in an error rather than an exhausted stack.
        if (depth > 512)
            return fail("nesting too deep");
        if (p >= end)
            return fail("unexpected end of input");
        switch (*p) {
        case '{': return parseObject(out, depth);
        case '[': return parseArray(out, depth);
        case '"': {
            QString s;
            if (!parseString(s))
                return false;
            out = JsonValue(s);
            return true;
        }
        case 't': if (!literal("true")) return false; out = JsonValue(true); return true;
        case 'f': if (!literal("false")) return false; out = JsonValue(false); return true;
        case 'n': if (!literal("null")) return false; out = JsonValue(); return true;
        default: return parseNumber(out);
        }
    }

    bool parseNumber(JsonValue &out) {
        const char *start = p;
        if (p < end && *p == '-')
            ++p;
        if (p >= end || !(*p >= '0' && *p <= '9'))
            return fail("invalid value");
        // A leading zero stands alone: "012" yields 0 and leaves "12" for the caller to reject.
        if (*p == '0') {
            ++p;
        } else {
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        bool isReal = false;
        if (p < end && *p == '.') {
            isReal = true;
            ++p;
            if (p >= end || !(*p >= '0' && *p <= '9'))
                return fail("invalid number");
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            isReal = true;
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= end || !(*p >= '0' && *p <= '9'))
                return fail("invalid number");
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        // A fraction or an exponent makes the number a real even when its value is whole: "12"
        // becomes Int, "12.0" and "1e3" become Double.
        if (!isReal) {
            qint64 i = 0;
            auto r = std::from_chars(start, p, i);
            if (r.ec == std::errc() && r.ptr == p) {
                out = JsonValue(i);
                return true;
            }
            // Too large for 64 bits: keep it as a real.
        }
        // Also reached by integers beyond 64 bits, such as 9223372036854775808, which become a
        // Double of the nearest value.
        double d = 0;
        auto r = std::from_chars(start, p, d);
        if (r.ptr != p && r.ec != std::errc::result_out_of_range)
            return fail("invalid number");
        // from_chars leaves d untouched when out of range, so strtod supplies the limit value:
        // 1e400 becomes infinity. It needs a terminated string, hence the copy.
        if (r.ec == std::errc::result_out_of_range)
            d = std::strtod(std::string(start, p).c_str(), nullptr);
        out = JsonValue(d);
        return true;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads four hex digits, most significant first: "20ac" gives 0x20AC. The cursor moves only
    // when all four are valid.
    bool parseHex4(char16_t &out) {
        if (end - p < 4)
            return fail("invalid escape");
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p[i]);
            if (h < 0)
                return fail("invalid escape");
            v = v * 16 + h;
        }
        p += 4;
        out = char16_t(v);
        return true;
    }

    // Expects p on the opening quote and an empty out. Text passes through three stages: the raw
    // bytes from runStart to p, then pending for bytes whose escapes are resolved, then out for
    // converted text.
    bool parseString(QString &out) {
        ++p;  // opening quote
        const char *runStart = p;
        QByteArray pending;  // UTF-8 bytes of the current run
        for (;;) {
            if (p >= end)
                return fail("unterminated string");
            const char c = *p;
            if (c == '"') {
                // Both are empty only if no escape came before, so the common plain string is
                // converted straight from the input without the extra buffer.
                if (out.isEmpty() && pending.isEmpty()) {
                    out = QString::fromUtf8(runStart, p - runStart);
                } else {
                    pending.append(runStart, p - runStart);
                    out += QString::fromUtf8(pending);
                }
                ++p;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in string");
            if (c != '\\') {
                ++p;
                continue;
            }
            // Saves the plain bytes before the backslash. A backslash is ASCII, so this cut never
            // splits a multi-byte character.
            pending.append(runStart, p - runStart);
            ++p;
            if (p >= end)
                return fail("invalid escape");
            const char e = *p++;
            switch (e) {
            case '"': pending += '"'; break;
            case '\\': pending += '\\'; break;
            case '/': pending += '/'; break;
            case 'b': pending += '\b'; break;
            case 'f': pending += '\f'; break;
            case 'n': pending += '\n'; break;
            case 'r': pending += '\r'; break;
            case 't': pending += '\t'; break;
            case 'u': {
                char16_t u1 = 0;
                if (!parseHex4(u1))
                    return false;
                QString piece{QChar(u1)};
                if (QChar::isHighSurrogate(u1) && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                    const char *save = p;
                    p += 2;
                    char16_t u2 = 0;
                    if (parseHex4(u2) && QChar::isLowSurrogate(u2))
                        piece += QChar(u2);
                    else
                        p = save;
                    // If the second escape is not a low surrogate, p has gone back and the loop
                    // reads it again on its own. A message left by the trial read must go, since
                    // fail would keep it over a later, real one.
                    error.clear();
                }
                // Earlier bytes are converted first to keep the order. The piece is appended as
                // UTF-16 because a lone surrogate would not survive conversion from UTF-8.
                out += QString::fromUtf8(pending);
                pending.clear();
                out += piece;
                break;
            }
            default: return fail("invalid escape");
            }
            // Plain text resumes after the escape, which must not be copied again as raw bytes.
            runStart = p;
        }
    }

    bool parseArray(JsonValue &out, int depth) {
        ++p;
        JsonValue::Array arr;
        skipWs();
        if (p < end && *p == ']') {
            ++p;
            out = JsonValue(arr);
            return true;
        }
        for (;;) {
            skipWs();
            JsonValue v;
            if (!parseValue(v, depth + 1))
                return false;
            arr.append(std::move(v));
            skipWs();
            if (p >= end)
                return fail("unterminated array");
            // After a comma the loop demands another value, so "[1,]" fails at the bracket.
            if (*p == ',') {
                ++p;
                continue;
            }
            if (*p == ']') {
                ++p;
                out = JsonValue(arr);
                return true;
            }
            return fail("expected , or ]");
        }
    }

    bool parseObject(JsonValue &out, int depth) {
        ++p;
        out = JsonValue::makeObject();
        skipWs();
        if (p < end && *p == '}') {
            ++p;
            return true;
        }
        for (;;) {
            skipWs();
            if (p >= end || *p != '"')
                return fail("expected object key");
            // A fresh key per member is required, because parseString builds on what its argument
            // already holds.
            QString key;
            if (!parseString(key))
                return false;
            skipWs();
            if (p >= end || *p != ':')
                return fail("expected :");
            ++p;
            skipWs();
            JsonValue v;
            if (!parseValue(v, depth + 1))
                return false;
            // insert settles repeated keys: {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
            out.insert(key, v);
            skipWs();
            if (p >= end)
                return fail("unterminated object");
            if (*p == ',') {
                ++p;
                continue;
            }
            if (*p == '}') {
                ++p;
                return true;
            }
            return fail("expected , or }");
        }
    }
};

}  // namespace

QByteArray JsonValue::toJson() const {
    QByteArray out;
    writeJson(out, *this);
    return out;
}

QString JsonValue::toSignText() const {
    QString out;
    writeSign(out, *this);
    return out;
}

// The offset in the message counts bytes of the UTF-8 input, not characters: "[1,]" reports
// "invalid value at offset 3". A partly built value is dropped on failure. Since the text null
// also returns Null, only the error string tells the two apart; it is cleared on success.
JsonValue JsonValue::parse(const QByteArray &utf8, QString *error) {
    Parser parser(utf8.constData(), utf8.constData() + utf8.size());
    JsonValue out;
    if (!parser.parseDocument(out)) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(parser.error).arg(parser.offset(utf8.constData()));
        return JsonValue();
    }
    if (error)
        error->clear();
    return out;
}
