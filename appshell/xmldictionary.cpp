/*
 * Converts a tree of Value variants, with Dictionary and Collection as its containers, to and from
 * XML in two dialects: the program's xmldict format and plist. Writing goes from ExportXML into
 * ParseStorage, which walks a container's entries and hands each value to writeValue. Nested
 * containers recurse through writeContainer, IndentNode puts each element on its own line, and a
 * VisitedList makes sure each container is written in full only once. Reading goes through
 * LoadXML, which checks the whole text before storing anything and checks the root and its
 * version; ParseXML then pairs each key element with the value element after it, readValue
 * converts that element, and StoreValue files it under its key or appends it to a list.
 */
#include "appshell/xmldictionary.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace XMLDictionary
{

namespace
{

// One line end for every platform, so files move between machines unchanged.
constexpr char kLineEnd = '\n';
constexpr int kBase64LineWidth = 45;
// Deeper nesting than this is refused on reading, so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 256;
// These are the highest versions LoadXML accepts. ExportXML writes its version attribute from its
// own literals, which must agree with these values.
constexpr double kXmldictVersion = 1.1;
constexpr double kPlistVersion = 1.0;

// ExportXMLString puts the matching doctype on the second line, after the XML declaration; LoadXML
// reads past it without checking it.
const char kXmldictDoctype[] = "<!DOCTYPE xmldict PUBLIC \"-//Hallowick//DTD XMLDICT 1.1//EN\" "
                               "\"https://tavisk.example.org/DTDs/XMLDictionary-1.1.dtd\">";
const char kPlistDoctype[] = "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

// Combines the lambdas into one visitor for std::visit; a generic lambda takes every alternative
// that has no exact overload.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};

bool nameIs(QStringView name, QStringView wanted)
{
    // Case-insensitive, so an element written as Dict or INTEGER reads the same as dict or
    // integer.
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isXmlChar(char32_t c)
{
    // The XML 1.0 Char ranges: tab, LF, CR, and the rest of the BMP and the higher planes, less
    // the surrogates, U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes text that any XML reader gives back unchanged: characters XML 1.0 cannot hold (control
// characters, lone surrogates) are left out, since one of them would make the whole file unreadable,
// and CR goes out as a character reference because readers turn a raw CR into LF.
void writeText(QXmlStreamWriter &w, QStringView text)
{
    QString run;
    run.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid surrogate pair is kept whole because its two halves form one character above
        // U+FFFF; a surrogate without its partner falls to the last branch and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            run += c;
            run += text[++i];
        } else if (c == u'\r') {
            // The gathered text is flushed first so the order holds: "a\rb" goes out as "a", then
            // "&#13;", then "b".
            w.writeCharacters(run);
            run.clear();
            w.writeEntityReference(QStringLiteral("#13"));
        } else if (!c.isSurrogate() && isXmlChar(c.unicode())) {
            run += c;
        }
    }
    w.writeCharacters(run);
}

void writeTextElement(QXmlStreamWriter &w, const QString &name, QStringView text)
{
    w.writeStartElement(name);
    writeText(w, text);
    w.writeEndElement();
}

QString colourText(const QColor &colour)
{
    // rgb() carries alpha in its top byte, which is masked off here. There is no zero padding: red
    // 0, green 0x80 and blue 0xFF give "#80FF", which colourFrom reads back as 0x0080FF.
    return u'#' + QString::number(colour.rgb() & 0xFFFFFFu, 16).toUpper();
}

QString dateText(const QDateTime &date)
{
    return date.toString(Qt::ISODateWithMs);
}

QByteArray fileReference(const QFileInfo &file)
{
    // A file is kept as its absolute path in UTF-8, which writeValue then base64-encodes.
    return file.absoluteFilePath().toUtf8();
}

// Base64 in lines of 45 characters, each line preceded by the element's own indentation.
void writeBase64Lines(QXmlStreamWriter &w, const QByteArray &bytes, int32_t level)
{
    const QByteArray encoded = bytes.toBase64();
    for (qsizetype at = 0; at < encoded.size(); at += kBase64LineWidth) {
        // Each line starts on a new line at the element's own level, not one deeper; 100 bytes
        // become 136 characters, in lines of 45, 45, 45 and 1.
        IndentNode(w, level);
        w.writeCharacters(QString::fromLatin1(encoded.mid(at, kBase64LineWidth)));
    }
}

void writeContainer(QXmlStreamWriter &w, const QString &name, const Value &storage, VisitedList &visited,
                    int32_t level, bool plist)
{
    w.writeStartElement(name);
    // Children go one level deeper, and the closing tag gets its own line at the element's level.
    // A container that was already written leaves only an open tag, an indent and a close tag.
    ParseStorage(storage, w, visited, level + 1, plist);
    IndentNode(w, level);
    w.writeEndElement();
}

void writeValue(QXmlStreamWriter &w, const Value &value, VisitedList &visited, int32_t level, bool plist)
{
    // Plist has no null element, so a plist gets false for an empty value, a null container, an
    // object reference, and the kinds plist cannot hold (file, color); reading it back gives the
    // Boolean False.
    const QString unknown = plist ? QStringLiteral("false") : QStringLiteral("null");
    // Every value begins on a new line indented to its level.
    IndentNode(w, level);
    std::visit(Overloaded{
                   [&](std::monostate) { w.writeEmptyElement(unknown); },
                   [&](int32_t v) { writeTextElement(w, QStringLiteral("integer"), QString::number(v)); },
                   [&](double v) { writeTextElement(w, QStringLiteral("real"), formatReal(v)); },
                   [&](const QDateTime &v) { writeTextElement(w, QStringLiteral("date"), dateText(v)); },
                   [&](const QString &v) { writeTextElement(w, QStringLiteral("string"), v); },
                   [&](const DictionaryRef &v) {
                       if (v)
                           writeContainer(w, QStringLiteral("dict"), v, visited, level, plist);
                       else
                           w.writeEmptyElement(unknown);
                   },
                   [&](const CollectionRef &v) {
                       if (v)
                           writeContainer(w, QStringLiteral("array"), v, visited, level, plist);
                       else
                           w.writeEmptyElement(unknown);
                   },
                   [&](const QByteArray &v) {
                       w.writeStartElement(QStringLiteral("data"));
                       writeBase64Lines(w, v, level);
                       IndentNode(w, level);
                       w.writeEndElement();
                   },
                   [&](const QFileInfo &v) {
                       if (plist) {
                           w.writeEmptyElement(unknown);
                           return;
                       }
                       w.writeStartElement(QStringLiteral("file"));
                       writeBase64Lines(w, fileReference(v), level);
                       IndentNode(w, level);
                       w.writeEndElement();
                   },
                   [&](const ObjectRef &) { w.writeEmptyElement(unknown); },
                   [&](bool v) { w.writeEmptyElement(v ? QStringLiteral("true") : QStringLiteral("false")); },
                   [&](const QColor &v) {
                       if (plist)
                           w.writeEmptyElement(unknown);
                       else
                           writeTextElement(w, QStringLiteral("color"), colourText(v));
                   },
               },
               value);
}

const void *storageIdentity(const Value &storage)
{
    // Returns the container's address, which every Value holding that container shares. It is null
    // for other kinds and for null references, and ParseStorage writes nothing for those.
    if (const auto *dict = std::get_if<DictionaryRef>(&storage))
        return dict->get();
    if (const auto *list = std::get_if<CollectionRef>(&storage))
        return list->get();
    return nullptr;
}

// A key's identity within one dictionary: its kind and its contents (containers and objects by address).
QString keyIdentity(const Value &key)
{
    // The variant's index as a prefix keeps the integer 1 and the string "1" apart as keys.
    const QString kind = QString::number(key.index()) + u':';
    return kind +
           std::visit(Overloaded{
                          [](std::monostate) { return QString(); },
                          [](int32_t v) { return QString::number(v); },
                          [](double v) {
                              // Compared by bit pattern, so 0.0 and -0.0 are different keys.
                              uint64_t bits = 0;
                              std::memcpy(&bits, &v, sizeof bits);
                              return QString::number(bits, 16);
                          },
                          [](const QDateTime &v) {
                              // Every invalid date gives empty text, so all invalid dates are one
                              // key.
                              return v.isValid() ? QString::number(v.toMSecsSinceEpoch()) : QString();
                          },
                          [](const QString &v) { return v; },
                          [](bool v) { return QString::number(v); },
                          [](const QColor &v) { return v.name(QColor::HexArgb); },
                          [](const QByteArray &v) { return QString::fromLatin1(v.toBase64()); },
                          [](const QFileInfo &v) { return v.absoluteFilePath(); },
                          [](const auto &pointer) {
                              // Containers and objects are compared by address, so two
                              // dictionaries with the same entries are still two keys.
                              return QString::number(reinterpret_cast<quintptr>(pointer.get()));
                          },
                      },
                      key);
}

// The number at the start of a text, as a BASIC Val reads it: leading blanks skipped, an optional sign,
// digits with an optional fraction and exponent; "inf" and "nan" as the writer gives them; 0 otherwise.
double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const QStringView rest = text.mid(i);
    // Only the sign and three letters are passed on; for "-infinity" the text taken is "-inf".
    if (rest.startsWith(u"inf", Qt::CaseInsensitive) || rest.startsWith(u"nan", Qt::CaseInsensitive))
        return text.mid(start, i - start + 3).toString().toDouble();
    qsizetype digits = 0;
    // ASCII digits only, since isDigit also accepts digits of other scripts.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i, ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i, ++digits;
    }
    // With no digit there is no number: "-", "." and "abc" all give 0, and so does ".e5".
    if (digits == 0)
        return 0;
    // An exponent counts only when it has at least one digit: "1e" and "1e+" read as 1, and
    // "2.5e-3xyz" reads as 0.0025.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            ++j;
        if (j < text.size() && text[j].isDigit() && text[j].unicode() < 128) {
            while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
            i = j;
        }
    }
    // QString's conversion is locale-independent and gives infinity on overflow.
    return text.mid(start, i - start).toString().toDouble();
}

int32_t integerFrom(QStringView text)
{
    const double number = leadingNumber(text);
    if (std::isnan(number))
        return 0;
    // Clamped to the int32 range, then truncated toward zero: "3000000000" gives 2147483647 and
    // "-2.7" gives -2.
    if (number <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (number >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(number);
}

QColor colourFrom(QStringView text)
{
    // With no '#', indexOf gives -1 and the digits are read from the start of the text.
    const qsizetype hash = text.indexOf(u'#');
    uint32_t rgb = 0;
    for (qsizetype i = hash + 1; i < text.size(); ++i) {
        const char16_t c = text[i].toLower().unicode();
        const bool decimal = c >= u'0' && c <= u'9';
        if (!decimal && !(c >= u'a' && c <= u'f'))
            break;
        // Hex digits are gathered up to the first other character, and only the last six count:
        // "#FF8000" gives 0xFF8000 and "#1234567" gives 0x234567. Alpha is always opaque.
        rgb = (rgb << 4) | static_cast<uint32_t>(decimal ? c - u'0' : c - u'a' + 10);
    }
    return QColor(QRgb(0xFF000000u | (rgb & 0xFFFFFFu)));
}

double versionOf(const QXmlStreamReader &r)
{
    // A missing attribute gives 0, which passes both version checks in LoadXML.
    return leadingNumber(r.attributes().value(QStringLiteral("version")));
}

// Serialises the element at which the reader stands, with everything inside it.
QString serialiseElement(QXmlStreamReader &r)
{
    QString markup;
    QXmlStreamWriter w(&markup);
    // Must be called with the reader on a StartElement. The first pass makes depth 1, and the loop
    // ends once the matching EndElement brings it back to 0, which leaves the reader on that end
    // tag so the caller's next readNext continues after it.
    int depth = 0;
    for (;;) {
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement:
            w.writeStartElement(r.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : r.attributes())
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                w.writeCDATA(r.text().toString());
            else
                writeText(w, r.text());
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                         r.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            w.writeEntityReference(r.name().toString());
            break;
        default:
            break;
        }
        // Also stops at the end of the input or on a reader error, and returns what has been
        // rebuilt so far.
        if (depth == 0 || r.atEnd() || r.readNext() == QXmlStreamReader::Invalid)
            return markup;
    }
}

// A first pass over the whole text, so that nothing is stored from a document that turns out broken.
bool wellFormed(const QByteArray &text)
{
    QXmlStreamReader r(text);
    r.setNamespaceProcessing(false);
    int depth = 0;
    bool sawRoot = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            sawRoot = true;
            // Checking depth here means the recursive ParseXML never later meets nesting deeper
            // than kMaxDepth.
            if (++depth > kMaxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A document with no element at all is refused; hasError covers mismatched or unclosed tags
    // and the other errors QXmlStreamReader finds.
    return sawRoot && !r.hasError();
}

std::optional<Value> readValue(QXmlStreamReader &r, const Value &storage, const std::optional<QString> &key)
{
    // Each branch reads its element through to its end tag (by NodeContents, skipCurrentElement or
    // ParseXML), so the caller's next readNext sees the following sibling.
    const QStringView name = r.name();
    if (nameIs(name, u"null")) {
        r.skipCurrentElement();
        return Value();
    }
    if (nameIs(name, u"integer"))
        return integerFrom(NodeContents(r));
    if (nameIs(name, u"real"))
        return leadingNumber(NodeContents(r));
    if (nameIs(name, u"date")) {
        // A date that cannot be read becomes the empty value, not an invalid date.
        const QDateTime date = QDateTime::fromString(NodeContents(r).trimmed(), Qt::ISODateWithMs);
        return date.isValid() ? Value(date) : Value();
    }
    if (nameIs(name, u"string"))
        return NodeContents(r);
    if (nameIs(name, u"dict")) {
        // A dict under a key that already holds a dictionary is read into that same dictionary:
        // loaded entries add to or replace its entries, and the rest stay. With no key (a dict in
        // an array) or another kind stored there, a new dictionary is made.
        const Value existing = key ? StorageByKey(storage, *key) : Value();
        const auto *held = std::get_if<DictionaryRef>(&existing);
        const DictionaryRef dict = held && *held ? *held : std::make_shared<Dictionary>();
        ParseXML(r, dict);
        return dict;
    }
    if (nameIs(name, u"array")) {
        // Arrays are always new, so a loaded array replaces any array stored under the same key.
        const auto list = std::make_shared<Collection>();
        ParseXML(r, list);
        return list;
    }
    if (nameIs(name, u"data"))
        return QByteArray::fromBase64(NodeContents(r).toLatin1());
    if (nameIs(name, u"file")) {
        // A reference that no longer resolves still names the file it was made from.
        const QString path = QString::fromUtf8(QByteArray::fromBase64(NodeContents(r).toLatin1()));
        // An empty path gives the empty value, not a QFileInfo of nothing.
        return path.isEmpty() ? Value() : Value(QFileInfo(path));
    }
    if (nameIs(name, u"true") || nameIs(name, u"false")) {
        const bool truth = nameIs(name, u"true");
        r.skipCurrentElement();
        return truth;
    }
    if (nameIs(name, u"color"))
        return colourFrom(NodeContents(r));
    r.skipCurrentElement();
    // An unknown element is skipped whole and nothing is stored; ParseXML then drops any key that
    // was waiting for it.
    return std::nullopt;
}

} // namespace

Value Dictionary::keyAt(int32_t index) const
{
    // An index out of range gives the empty value, as valueAt and Collection::item also do.
    return index >= 0 && index < count() ? m_entries[static_cast<size_t>(index)].first : Value();
}

Value Dictionary::valueAt(int32_t index) const
{
    return index >= 0 && index < count() ? m_entries[static_cast<size_t>(index)].second : Value();
}

bool Dictionary::hasKey(const Value &key) const
{
    // Keys are matched by keyIdentity, not by comparing the values themselves.
    return m_index.contains(keyIdentity(key));
}

Value Dictionary::valueOf(const Value &key) const
{
    const auto found = m_index.constFind(keyIdentity(key));
    return found == m_index.cend() ? Value() : m_entries[static_cast<size_t>(*found)].second;
}

void Dictionary::assign(const Value &key, const Value &value)
{
    const QString identity = keyIdentity(key);
    const auto found = m_index.constFind(identity);
    // An existing key keeps its place in the order; only its value changes.
    if (found != m_index.cend()) {
        m_entries[static_cast<size_t>(*found)].second = value;
        return;
    }
    // m_index maps each identity to its entry's position in m_entries; count() is read before
    // emplace_back, so it gives the new entry's position.
    m_index.insert(identity, count());
    m_entries.emplace_back(key, value);
}

Value Collection::item(int32_t index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)] : Value();
}

QString formatReal(double value)
{
    // nan, inf and -inf are the spellings that leadingNumber reads back.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Fixed notation rounded at the 15th fraction digit: large enough for any double without an exponent.
    char buffer[400];
    // The magnitude is formatted here and the sign is added at the end. The largest double has 309
    // integer digits, which fit in the 400-byte buffer together with the point and 15 decimals.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 15);
    QString digits = QString::fromLatin1(buffer, result.ptr - buffer);
    // Trailing zeros go but one decimal stays, and a leading 0 before the point is then dropped:
    // 0.5 gives ".5", 2 gives "2.0", 0 gives ".0", and -0.25 gives "-.25".
    while (digits.endsWith(u'0') && !digits.endsWith(u".0"))
        digits.chop(1);
    if (digits.startsWith(u"0."))
        digits.remove(0, 1);
    return value < 0 ? u'-' + digits : digits;
}

QString textForm(const Value &value)
{
    // Gives the text written for a dictionary key. Containers, data, files, objects and the empty
    // value give empty text. Reading returns every key as a string, so an integer key 5 comes back
    // as the string "5".
    return std::visit(Overloaded{
                          [](int32_t v) { return QString::number(v); },
                          [](double v) { return formatReal(v); },
                          [](const QDateTime &v) { return dateText(v); },
                          [](const QString &v) { return v; },
                          [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); },
                          [](const QColor &v) { return colourText(v); },
                          [](const auto &) { return QString(); },
                      },
                      value);
}

int32_t StorageCount(const Value &storage)
{
    // Anything other than a non-null dictionary or array counts 0, so a loop over it does nothing.
    if (const auto *dict = std::get_if<DictionaryRef>(&storage); dict && *dict)
        return (*dict)->count();
    if (const auto *list = std::get_if<CollectionRef>(&storage); list && *list)
        return (*list)->count();
    return 0;
}

Value StorageKey(const Value &storage, int32_t index)
{
    // Arrays have no keys, so this gives the empty key, which ParseStorage takes to mean no key
    // element.
    if (const auto *dict = std::get_if<DictionaryRef>(&storage); dict && *dict)
        return (*dict)->keyAt(index);
    return Value();
}

Value StorageValue(const Value &storage, int32_t index)
{
    if (const auto *dict = std::get_if<DictionaryRef>(&storage); dict && *dict)
        return (*dict)->valueAt(index);
    if (const auto *list = std::get_if<CollectionRef>(&storage); list && *list)
        return (*list)->item(index);
    return Value();
}

Value StorageByKey(const Value &storage, const Value &key)
{
    if (const auto *dict = std::get_if<DictionaryRef>(&storage); dict && *dict)
        return (*dict)->valueOf(key);
    return Value();
}

void StoreValue(const Value &key, const Value &value, const Value &storage)
{
    // A dictionary entry needs a key, so nothing is stored under the empty key; an array ignores
    // the key and appends the value.
    if (const auto *dict = std::get_if<DictionaryRef>(&storage); dict && *dict) {
        if (!std::holds_alternative<std::monostate>(key))
            (*dict)->assign(key, value);
    } else if (const auto *list = std::get_if<CollectionRef>(&storage); list && *list) {
        (*list)->append(value);
    }
}

void IndentNode(QXmlStreamWriter &writer, int32_t level)
{
    // Written as character data: a newline, then one tab per level, so level 2 gives "\n\t\t".
    writer.writeCharacters(kLineEnd + QString(level, u'\t'));
}

void ParseStorage(const Value &storage, QXmlStreamWriter &parent, bool plist)
{
    VisitedList visited;
    // Level 1 because the entries sit one level deeper than the root element at level 0; each
    // top-level call starts a new VisitedList.
    ParseStorage(storage, parent, visited, 1, plist);
}

void ParseStorage(const Value &storage, QXmlStreamWriter &parent, VisitedList &visited, int32_t level,
                  bool plist)
{
    // A container met again (a cycle, or one held twice) is written in full only the first time.
    const void *identity = storageIdentity(storage);
    if (!identity || !visited.insert(identity).second)
        return;
    // Only dictionaries write key elements; an array's items go out as values alone.
    for (int32_t i = 0; i < StorageCount(storage); ++i) {
        const Value key = StorageKey(storage, i);
        if (!std::holds_alternative<std::monostate>(key)) {
            IndentNode(parent, level);
            writeTextElement(parent, QStringLiteral("key"), textForm(key));
        }
        writeValue(parent, StorageValue(storage, i), visited, level, plist);
    }
}

QByteArray ExportXML(const DictionaryRef &dict, bool plist)
{
    QByteArray text;
    QXmlStreamWriter w(&text);
    w.writeStartDocument();
    IndentNode(w, 0);
    // In xmldict the root element itself is the top dictionary and holds its entries directly; in
    // plist the root holds one dict element.
    w.writeStartElement(plist ? QStringLiteral("plist") : QStringLiteral("xmldict"));
    w.writeAttribute(QStringLiteral("version"), plist ? QStringLiteral("1.0") : QStringLiteral("1.1"));
    if (plist) {
        IndentNode(w, 0);
        VisitedList visited;
        writeContainer(w, QStringLiteral("dict"), dict, visited, 0, plist);
    } else {
        ParseStorage(dict, w, plist);
    }
    IndentNode(w, 0);
    w.writeEndElement();
    IndentNode(w, 0);
    // A writer error gives empty text, which both ExportXMLString and SaveXML treat as failure.
    return w.hasError() ? QByteArray() : text;
}

QByteArray ExportXMLString(const DictionaryRef &dict, bool plist)
{
    QByteArray text = ExportXML(dict, plist);
    // The first line is the XML declaration, because IndentNode put a line end right after it.
    const qsizetype firstLineEnd = text.indexOf(kLineEnd);
    if (firstLineEnd < 0)
        return QByteArray();
    // The doctype goes on its own line, between the declaration and the root element.
    text.insert(firstLineEnd + 1, QByteArray(plist ? kPlistDoctype : kXmldictDoctype) + kLineEnd);
    return text;
}

bool SaveXML(const DictionaryRef &dict, const QFileInfo &file, bool plist)
{
    const QByteArray text = ExportXMLString(dict, plist);
    if (text.isEmpty())
        return false;
    // Written beside the target and renamed over it, so a failed write never leaves a half file.
    QSaveFile out(file.filePath());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels and leaves the target file as it was; otherwise commit's result is the
    // answer.
    if (out.write(text) != text.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool LoadXML(const DictionaryRef &dict, const QFileInfo &file)
{
    QFile in(file.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = in.readAll();
    // A read error returns false before any parsing, so the dictionary is left untouched.
    if (in.error() != QFileDevice::NoError)
        return false;
    return LoadXML(dict, text);
}

bool LoadXML(const DictionaryRef &dict, const QByteArray &text)
{
    if (!wellFormed(text))
        return false;
    QXmlStreamReader document(text);
    // Namespace processing is off, as in wellFormed, so names are read as written, prefixes
    // included.
    document.setNamespaceProcessing(false);
    return LoadXML(dict, document);
}

bool LoadXML(const DictionaryRef &dict, QXmlStreamReader &r)
{
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!r.isStartElement())
        return false;
    const double version = versionOf(r);
    // Any root not named plist is read as xmldict, and its children become the top dictionary's
    // entries.
    if (nameIs(r.name(), u"plist")) {
        // In a plist the first element inside the root must be dict; an end tag before it, as in
        // an empty plist, fails.
        while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
            if (r.isEndElement())
                return false;
        }
        if (!r.isStartElement() || !nameIs(r.name(), u"dict") || version > kPlistVersion)
            return false;
    } else if (version > kXmldictVersion) {
        return false;
    }
    // The reader stands on the dict (plist) or on the root (xmldict), and ParseXML reads its
    // children up to its end tag.
    ParseXML(r, dict);
    return !r.hasError();
}

void ParseXML(QXmlStreamReader &r, const Value &storage)
{
    std::optional<QString> key;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        // The enclosing element's end tag ends this level, because readValue or NodeContents reads
        // every child through to its own end.
        if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // A key element is held for the next value element. A second key while one is waiting is
        // not taken as a key: it is skipped as unknown, which also drops the waiting key.
        if (!key && nameIs(r.name(), u"key")) {
            key = NodeContents(r);
            continue;
        }
        if (const std::optional<Value> value = readValue(r, storage, key))
            StoreValue(key ? Value(*key) : Value(), *value, storage);
        key.reset();
    }
}

QString NodeContents(QXmlStreamReader &r)
{
    QString text;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Invalid:
            return text;
        case QXmlStreamReader::StartElement:
            text += serialiseElement(r);
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                text += QStringLiteral("<![CDATA[") + r.text().toString() + QStringLiteral("]]>");
            else
                text += r.text();
            break;
        case QXmlStreamReader::Comment:
            text += QStringLiteral("<!--") + r.text().toString() + QStringLiteral("-->");
            break;
        case QXmlStreamReader::ProcessingInstruction:
            text += QStringLiteral("<?") + r.processingInstructionTarget().toString() + u' ' +
                    r.processingInstructionData().toString() + QStringLiteral("?>");
            break;
        case QXmlStreamReader::EntityReference:
            text += u'&' + r.name().toString() + u';';
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace XMLDictionary
