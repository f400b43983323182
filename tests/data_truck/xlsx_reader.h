/*
 * Turns the bytes of a workbook into plain maps that a test can compare. XlsxSheet::read() unpacks
 * the zip into named entries, takes the sheet's name from the workbook part and collects the
 * shared strings; only then does it walk the sheet, because cells can refer to those strings by
 * index. The helpers in xlsx_reader_detail do the byte and column arithmetic. Check ok before
 * using the rest: row() and lastRow() look at nothing but the cells map.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <zlib.h>

#include <algorithm>

// Reads back what the tests need of an .xlsx file: the first sheet's name, its text cells and its
// column widths. A zip entry is read through zlib's raw inflate.
struct XlsxSheet {
    bool ok = false;
    QString error;
    QString name;
    // Sorted as text, so "A10" comes before "A2" and "AA1" before "B1"; row() sorts again by
    // column number for that reason.
    QMap<QString, QString> cells;  // "A1" -> text
    QMap<int, double> widths;      // 1-based column -> width as stored

    static XlsxSheet read(const QByteArray &file);
    // The texts of one row, columns A.. up to the last filled one.
    QStringList row(int row) const;
    int lastRow() const;
};



namespace xlsx_reader_detail {

// Zip numbers are little-endian and may start at any offset, hence byte by byte. The caller must
// make sure that four bytes exist from `at` on.
inline quint32 u32(const QByteArray &b, qsizetype at) {
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
inline quint16 u16(const QByteArray &b, qsizetype at) {
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

inline QByteArray inflateRaw(const QByteArray &in, quint32 size) {
    QByteArray out(qsizetype(size), '\0');
    z_stream z{};
    // Negative window bits select a bare deflate stream, without zlib's header and checksum, which
    // is how zip stores it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // Z_FINISH wants the whole output in one call, so a damaged stream or too small a `size` ends
    // in an empty array.
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Entries by name, found through the central directory (local headers may carry no sizes).
inline QMap<QString, QByteArray> unzip(const QByteArray &zip) {
    QMap<QString, QByteArray> entries;
    // The end record is 22 bytes long without its comment; a comment moves it forward, so the
    // search steps back from here.
    qsizetype eocd = zip.size() - 22;
    while (eocd >= 0 && u32(zip, eocd) != 0x06054b50)
        --eocd;
    if (eocd < 0)
        return entries;
    const int count = u16(zip, eocd + 10);
    qsizetype at = qsizetype(u32(zip, eocd + 16));
    for (int i = 0; i < count && at + 46 <= zip.size() && u32(zip, at) == 0x02014b50; ++i) {
        const quint16 method = u16(zip, at + 10);
        const quint32 packed = u32(zip, at + 20);
        const quint32 size = u32(zip, at + 24);
        const quint16 nameLen = u16(zip, at + 28);
        const quint16 extraLen = u16(zip, at + 30);
        const quint16 commentLen = u16(zip, at + 32);
        const qsizetype local = qsizetype(u32(zip, at + 42));
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // The local header has its own extra field, whose length can differ from the central one,
        // so both lengths are read again after its 30 fixed bytes.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(data, packed);
        entries.insert(name, method == 0 ? raw : inflateRaw(raw, size));
        at += 46 + nameLen + extraLen + commentLen;
    }
    return entries;
}

inline QString attr(const QXmlStreamReader &x, const char *name) {
    return x.attributes().value(QLatin1String(name)).toString();
}

inline int columnNumber(const QString &ref) {
    int n = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        // Base 26 without a zero: "Z" is 26 and "AB" is 1 * 26 + 2 = 28. The letters must be
        // capitals, which row()'s pattern ensures.
        n = n * 26 + (c.unicode() - 'A' + 1);
    }
    return n;
}

}  // namespace xlsx_reader_detail

inline XlsxSheet XlsxSheet::read(const QByteArray &file) {
    using namespace xlsx_reader_detail;
    XlsxSheet sheet;
    const QMap<QString, QByteArray> entries = unzip(file);
    const QByteArray workbook = entries.value(QStringLiteral("xl/workbook.xml"));
    const QByteArray data = entries.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (workbook.isEmpty() || data.isEmpty()) {
        sheet.error = QStringLiteral("missing parts: ") + entries.keys().join(u',');
        return sheet;
    }
    for (QXmlStreamReader x(workbook); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet" && sheet.name.isEmpty())
            sheet.name = attr(x, "name");

    QStringList shared;
    for (QXmlStreamReader x(entries.value(QStringLiteral("xl/sharedStrings.xml"))); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each si opens one slot, which keeps the indexes right; text split over several t
        // elements is joined in it.
        if (x.name() == u"si")
            shared.append(QString());
        else if (x.name() == u"t" && !shared.isEmpty())
            shared.last() += x.readElementText();
    }

    // Carried from a c element to the v or t inside it.
    QString ref;
    QString type;
    for (QXmlStreamReader x(data); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"col") {
            // One col element can cover a span: min 2 and max 4 store the width for columns 2, 3
            // and 4.
            for (int c = attr(x, "min").toInt(); c <= attr(x, "max").toInt(); ++c)
                sheet.widths.insert(c, attr(x, "width").toDouble());
        } else if (x.name() == u"c") {
            ref = attr(x, "r");
            type = attr(x, "t");
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // For type "s" the text is an index into `shared`; one out of range gives an empty
            // text.
            sheet.cells.insert(ref, type == u"s" ? shared.value(v.toInt()) : v);
        } else if (x.name() == u"t" && type == u"inlineStr") {
            sheet.cells.insert(ref, x.readElementText());
        }
    }
    sheet.ok = true;
    return sheet;
}

inline QStringList XlsxSheet::row(int row) const {
    static const QRegularExpression refPattern(QStringLiteral("^([A-Z]+)(\\d+)$"));
    using namespace xlsx_reader_detail;
    QMap<int, QString> byColumn;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const auto m = refPattern.match(it.key());
        if (m.hasMatch() && m.captured(2).toInt() == row)
            byColumn.insert(columnNumber(m.captured(1)), it.value());
    }
    QStringList out;
    for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it) {
        // Keeps list positions equal to columns: with only B and D filled the result is "", B's
        // text, "", D's text.
        while (out.size() < it.key() - 1)
            out.append(QString());
        out.append(it.value());
    }
    return out;
}

// Compares rows as numbers, so "B12" gives 12 even beside "A9"; without cells the result is 0.
inline int XlsxSheet::lastRow() const {
    int last = 0;
    for (const QString &ref : cells.keys())
        last = std::max(last, ref.mid(ref.indexOf(QRegularExpression(QStringLiteral("\\d")))).toInt());
    return last;
}
