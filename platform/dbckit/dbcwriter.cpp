/*
 * Turns a DbcDatabase into DBC text in a fixed section order: header statements and node list,
 * each message with its signals, transmitter lists, comments, attribute definitions, defaults and
 * values, then per-signal value tables, value types and extended multiplexing. The anonymous
 * helpers quote texts, test whether a text reads as a number and pick the object keyword of an
 * attribute definition. Everything is written through a QTextStream into one QString, which is
 * returned as UTF-8.
 */
#include "dbcwriter.h"

#include <QHash>
#include <QLocale>
#include <QTextStream>

namespace {

// Puts a backslash before each '"' and '\' and wraps the result in quotes, so a"b becomes "a\"b";
// the two quote characters are reserved up front.
QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// True when the whole text reads as a double; the attribute writer falls back on it for values
// whose name has no definition.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// Database-wide definitions take no keyword, so their "BA_DEF_" line carries only the separating
// spaces.
const char *objectKeyword(DbcAttributeDefinition::Object object)
{
    switch (object) {
    case DbcAttributeDefinition::Object::Node: return "BU_ ";
    case DbcAttributeDefinition::Object::Message: return "BO_ ";
    case DbcAttributeDefinition::Object::Signal: return "SG_ ";
    case DbcAttributeDefinition::Object::EnvironmentVariable: return "EV_ ";
    case DbcAttributeDefinition::Object::Database: break;
    }
    return "";
}

} // namespace

QString DbcWriter::numberText(double value)
{
    // The shortest text that reads back to the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray DbcWriter::toText(const DbcDatabase &db)
{
    QString out;
    QTextStream s(&out);
    // Messages without a transmitter and signals without receivers get this node name, so those
    // fields are never left empty.
    const QString none = dbcNoNode();

    s << "VERSION " << quoted(db.version) << "\n\n\n";
    s << "NS_ : \n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\tBA_DEF_DEF_\n\n";
    s << "BS_:\n\n";
    s << "BU_:";
    for (const QString &node : db.nodes)
        s << ' ' << node;
    s << "\n\n\n";

    // Each message is "BO_ <id> <name>: <dlc> <transmitter>", then one indented "SG_" line per
    // signal, then an empty line.
    for (const DbcMessage &m : db.messages) {
        s << "BO_ " << m.id << ' ' << m.name << ": " << m.dlc << ' '
          << (m.transmitter.isEmpty() ? none : m.transmitter) << '\n';
        for (const DbcSignal &sig : m.signalList) {
            s << " SG_ " << sig.name << ' ';
            if (!sig.multiplexIndicator.isEmpty())
                s << sig.multiplexIndicator << ' ';
            // Byte order is written as '0' for big-endian and '1' otherwise, sign as '-' or '+',
            // and several receivers are joined with commas, as in "@1+ (0.5,0) [0|127.5]".
            s << ": " << sig.startBit << '|' << sig.length << '@' << (sig.bigEndian ? '0' : '1')
              << (sig.isSigned ? '-' : '+') << " (" << numberText(sig.factor) << ','
              << numberText(sig.offset) << ") [" << numberText(sig.minimum) << '|'
              << numberText(sig.maximum) << "] " << quoted(sig.unit) << ' '
              << (sig.receivers.isEmpty() ? none : sig.receivers.join(QLatin1Char(',')))
              << '\n';
        }
        s << '\n';
    }
    s << '\n';
    for (const DbcMessage &m : db.messages) {
        if (!m.transmitters.isEmpty())
            s << "BO_TX_BU_ " << m.id << " : " << m.transmitters.join(QLatin1Char(',')) << ";\n";
    }

    if (!db.comment.isEmpty())
        s << "CM_ " << quoted(db.comment) << ";\n";
    for (const DbcMessage &m : db.messages) {
        if (!m.comment.isEmpty())
            s << "CM_ BO_ " << m.id << ' ' << quoted(m.comment) << ";\n";
        for (const DbcSignal &sig : m.signalList) {
            if (!sig.comment.isEmpty())
                s << "CM_ SG_ " << m.id << ' ' << sig.name << ' ' << quoted(sig.comment) << ";\n";
        }
    }

    // The definitions' types are gathered during this pass because the "BA_" lines written after
    // all definitions need them to decide whether a value is quoted.
    QHash<QString, DbcAttributeDefinition::Type> types;
    for (const DbcAttributeDefinition &d : db.attributeDefinitions) {
        types.insert(d.name, d.type);
        s << "BA_DEF_ " << objectKeyword(d.object) << ' ' << quoted(d.name) << ' ';
        switch (d.type) {
        case DbcAttributeDefinition::Type::Int: s << "INT " << d.minimum << ' ' << d.maximum; break;
        case DbcAttributeDefinition::Type::Hex: s << "HEX " << d.minimum << ' ' << d.maximum; break;
        case DbcAttributeDefinition::Type::Float: s << "FLOAT " << d.minimum << ' ' << d.maximum; break;
        case DbcAttributeDefinition::Type::String: s << "STRING "; break;
        case DbcAttributeDefinition::Type::Enum: {
            s << "ENUM  ";
            QStringList names;
            for (const QString &v : d.enumValues)
                names << quoted(v);
            s << names.join(QLatin1Char(','));
            break;
        }
        }
        s << ";\n";
    }
    for (const DbcAttributeDefinition &d : db.attributeDefinitions) {
        // A null default writes no line, while an empty but non-null one writes an empty quoted
        // text; STRING and ENUM defaults are quoted, the numeric ones are not.
        if (d.defaultValue.isNull())
            continue;
        const bool text = d.type == DbcAttributeDefinition::Type::String
                          || d.type == DbcAttributeDefinition::Type::Enum;
        s << "BA_DEF_DEF_  " << quoted(d.name) << ' '
          << (text ? quoted(d.defaultValue) : d.defaultValue) << ";\n";
    }
    // INT, HEX, FLOAT and ENUM values (an enumeration by its index) are written as numbers.
    auto value = [&types](const DbcAttributeValue &a) {
        // A name without a definition falls back to the value's own text: "12" is written bare,
        // while abc gets quotes.
        const auto type = types.constFind(a.name);
        const bool text = type != types.constEnd() ? *type == DbcAttributeDefinition::Type::String
                                                   : !isNumber(a.value);
        return text ? quoted(a.value) : a.value;
    };
    for (const DbcAttributeValue &a : db.attributes)
        s << "BA_ " << quoted(a.name) << ' ' << value(a) << ";\n";
    for (const DbcMessage &m : db.messages) {
        for (const DbcAttributeValue &a : m.attributes)
            s << "BA_ " << quoted(a.name) << " BO_ " << m.id << ' ' << value(a) << ";\n";
        for (const DbcSignal &sig : m.signalList) {
            for (const DbcAttributeValue &a : sig.attributes)
                s << "BA_ " << quoted(a.name) << " SG_ " << m.id << ' ' << sig.name << ' '
                  << value(a) << ";\n";
        }
    }
    for (const DbcMessage &m : db.messages) {
        for (const DbcSignal &sig : m.signalList) {
            // Signals without value descriptions get no "VAL_" line; each pair is written as its
            // number followed by its quoted text.
            if (sig.valueDescriptions.isEmpty())
                continue;
            s << "VAL_ " << m.id << ' ' << sig.name;
            for (const auto &description : sig.valueDescriptions)
                s << ' ' << description.first << ' ' << quoted(description.second);
            s << " ;\n";
        }
    }
    for (const DbcMessage &m : db.messages) {
        for (const DbcSignal &sig : m.signalList) {
            // Only signals whose value type differs from 0 get a "SIG_VALTYPE_" line.
            if (sig.valueType != 0)
                s << "SIG_VALTYPE_ " << m.id << ' ' << sig.name << " : " << sig.valueType << ";\n";
        }
    }
    for (const DbcMessage &m : db.messages) {
        for (const DbcSignal &sig : m.signalList) {
            // A multiplexer name marks a signal with extended multiplexing; its ranges are joined
            // with ", ".
            if (!sig.multiplexerName.isEmpty())
                s << "SG_MUL_VAL_ " << m.id << ' ' << sig.name << ' ' << sig.multiplexerName << ' '
                  << sig.multiplexerRanges.join(QLatin1String(", ")) << ";\n";
        }
    }
    // The stream buffers its writes, so it is flushed before out is read.
    s.flush();
    return out.toUtf8();
}
