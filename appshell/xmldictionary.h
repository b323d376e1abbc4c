#pragma once
// XMLDictionary: typed key-value dictionaries written as xmldict (or property list) XML text and read back.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <variant>
#include <vector>

class QObject;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace XMLDictionary
{

class Dictionary;
class Collection;
using DictionaryRef = std::shared_ptr<Dictionary>;
using CollectionRef = std::shared_ptr<Collection>;
// Any object the format has no element for; it is written as "null" ("false" in a property list).
using ObjectRef = std::shared_ptr<QObject>;

// A typed value: nil, 32-bit integer, real, date, string, Boolean, 24-bit RGB colour, nested dictionary,
// ordered list, byte block, file, or another object. Containers are shared by reference, so the writer
// can tell the same container met twice (or a cycle) by identity.
using Value = std::variant<std::monostate, int32_t, double, QDateTime, QString, bool, QColor, DictionaryRef,
                           CollectionRef, QByteArray, QFileInfo, ObjectRef>;

// A map of typed keys to typed values, enumerated in the order keys were first assigned.
class Dictionary
{
public:
    int32_t count() const { return static_cast<int32_t>(m_entries.size()); }
    // Key and value at an index from 0; nil when the index is out of range.
    Value keyAt(int32_t index) const;
    Value valueAt(int32_t index) const;
    bool hasKey(const Value &key) const;
    // The value for a key, nil when absent.
    Value valueOf(const Value &key) const;
    // Replaces the value of a key already present, keeping its place.
    void assign(const Value &key, const Value &value);

private:
    std::vector<std::pair<Value, Value>> m_entries;
    QHash<QString, int32_t> m_index;
};

// An ordered list of typed values, positions from 0.
class Collection
{
public:
    int32_t count() const { return static_cast<int32_t>(m_items.size()); }
    Value item(int32_t index) const;
    void append(const Value &value) { m_items.push_back(value); }

private:
    std::vector<Value> m_items;
};

// The storages already entered by one export, by identity.
using VisitedList = std::unordered_set<const void *>;

// Whole-file operations. The dictionary must not be null.
bool SaveXML(const DictionaryRef &dict, const QFileInfo &file, bool plist);
bool LoadXML(const DictionaryRef &dict, const QFileInfo &file);
// Loads raw XML bytes (the encoding comes from the text itself); False when not well-formed.
bool LoadXML(const DictionaryRef &dict, const QByteArray &text);
// Loads from a reader that has not yet read the root element; False when the root or version is refused.
bool LoadXML(const DictionaryRef &dict, QXmlStreamReader &document);

// The complete file text, UTF-8, with the document type declaration on its second line.
QByteArray ExportXMLString(const DictionaryRef &dict, bool plist);
// The serialised document without the document type declaration.
QByteArray ExportXML(const DictionaryRef &dict, bool plist);

// Writes the storage's entries at level 1 with a fresh visited list.
void ParseStorage(const Value &storage, QXmlStreamWriter &parent, bool plist);
void ParseStorage(const Value &storage, QXmlStreamWriter &parent, VisitedList &visited, int32_t level,
                  bool plist);
// Writes the indentation of a level: one line end, then that many TABs.
void IndentNode(QXmlStreamWriter &writer, int32_t level);

// Reads the child elements of the reader's current element as key and value pairs into the storage.
void ParseXML(QXmlStreamReader &element, const Value &storage);
// The current element's content as one text: child text as is, child markup serialised.
QString NodeContents(QXmlStreamReader &node);

int32_t StorageCount(const Value &storage);
Value StorageKey(const Value &storage, int32_t index);
Value StorageValue(const Value &storage, int32_t index);
Value StorageByKey(const Value &storage, const Value &key);
void StoreValue(const Value &key, const Value &value, const Value &storage);

// Text forms used by the writer, shared with the reader's conversions.
QString formatReal(double value);
QString textForm(const Value &value);

} // namespace XMLDictionary
