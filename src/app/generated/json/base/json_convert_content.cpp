/*
 * Holds two process-wide tables, one of models with their readers and one of list element types,
 * and answers type lookups from them. registry() fills both through registerAll() on first use,
 * and later registrations go through the same duplicate checks. A conversion calls
 * readerForModel() or readerForList(), which test the JSON shape before the tables, then runs the
 * returned reader. The list of wanted types is separate: noteWanted() fills it without touching
 * the registry.
 */
#include "generated/json/base/json_convert_content.h"

#include <QHash>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "common/book_info.h"
#include "common/user_info.h"

namespace JsonConvert {
namespace {

struct Entry {
    std::type_index type;
    QString name;
    Reader reader;
};

struct Registry {
    std::vector<Entry> models;
    std::vector<std::pair<std::type_index, QString>> listElements;
};

// Runs while registry()'s static is still being built, so it and whatever it calls must write
// through this reference; calling registry() from inside would re-enter that initialisation.
void registerAll(Registry &r);

struct Noted {
    std::type_index type;
    const char *typeName;  // as typeid gives it; made readable only when asked, not at start-up
    bool listElement;
};

// A function-local static, because noteWanted() runs from initialisers in several translation
// units whose order is unspecified; the list is created by whichever comes first.
std::vector<Noted> &wanted() {
    static std::vector<Noted> list;
    return list;
}

QString readableName(const char *typeName) {
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. On failure
    // the raw typeid name is used.
    const std::unique_ptr<char, void (*)(void *)> plain(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                          std::free);
    if (status == 0 && plain)
        return QString::fromLatin1(plain.get());
#endif
    return QString::fromLatin1(typeName);
}

Registry &registry() {
    static Registry r = [] {
        Registry fresh;
        registerAll(fresh);
        return fresh;
    }();
    return r;
}

void add(Registry &r, std::type_index type, const QString &name, Reader reader) {
    // Registering a type again swaps its reader but keeps its first name and its place in the
    // lookup order.
    for (auto &e : r.models) {
        if (e.type == type) {
            e.reader = std::move(reader);
            return;
        }
    }
    r.models.push_back(Entry{type, name, std::move(reader)});
}

template <class T>
void model(Registry &r, const char *name) {
    add(r, std::type_index(typeid(T)), QString::fromLatin1(name),
        [](const JsonValue &v) { return std::any(T::fromJson(v)); });
}

template <class T>
void listElement(Registry &r, const char *name) {
    r.listElements.emplace_back(std::type_index(typeid(T)), QString::fromLatin1(name));
}

// The model table, in lookup order, and the list element types, in trial order. Each model's own
// task adds its line here.
void registerAll(Registry &r) {
    model<UserInfo>(r, "UserInfo");
    model<BookInfo>(r, "BookInfo");

    listElement<UserInfo>(r, "UserInfo");

    Registrar area;
    area.m_model = [&r](std::type_index type, const QString &name, Reader reader) {
        add(r, type, name, std::move(reader));
    };
    area.m_listElement = [&r](std::type_index type, const QString &name) {
        // A repeated element type is ignored, so its first name and position stay.
        for (const auto &e : r.listElements)
            if (e.first == type)
                return;
        r.listElements.emplace_back(type, name);
    };
    registerSaleModels(area);
    registerMasterModels(area);
    registerRepayModels(area);
    registerTruckModels(area);
    registerReportModels(area);
    registerSettingModels(area);
}

}  // namespace

void registerModel(std::type_index type, const QString &name, Reader reader) {
    add(registry(), type, name, std::move(reader));
}

void registerListElement(std::type_index type, const QString &name) {
    auto &r = registry();
    for (const auto &e : r.listElements)
        if (e.first == type)
            return;
    r.listElements.emplace_back(type, name);
}

// The pointer leads into the models vector. Registering a new type can reallocate that vector, so
// use the pointer at once and don't store it.
const Reader *findModel(std::type_index type) {
    for (const auto &e : registry().models)
        if (e.type == type)
            return &e.reader;
    return nullptr;
}

bool isListElement(std::type_index type) {
    for (const auto &e : registry().listElements)
        if (e.first == type)
            return true;
    return false;
}

const Reader *readerForModel(std::type_index type, const JsonValue &value) {
    // Tested before the object check so that an array gives none instead of an error: [] returns
    // null, while 5 or a JSON null throws.
    if (value.isArray())
        return nullptr;  // a list given where one model is wanted: no list type fits
    if (!value.isObject())
        throw FormatError("an object was wanted");
    return findModel(type);
}

const Reader *readerForList(std::type_index element, const JsonValue &value) {
    if (!value.isArray())
        throw FormatError("a list was wanted");
    // The element type must be in both tables. BookInfo, for example, is added above only as a
    // model, so on that registration alone a QList<BookInfo> stops here with null.
    if (!isListElement(element))
        return nullptr;
    return findModel(element);
}

void checkListElement(const JsonValue &element) {
    if (!element.isObject())
        throw FormatError("a list element is not an object");
}

// Keeps one entry per pair of type and listElement, so a type wanted both alone and in a list
// appears twice. The result is true either way; it exists to initialise the kWanted variables.
bool noteWanted(std::type_index type, const char *typeName, bool listElement) {
    for (const Noted &w : wanted())
        if (w.type == type && w.listElement == listElement)
            return true;
    wanted().push_back(Noted{type, typeName, listElement});
    return true;
}

QList<WantedType> wantedTypes() {
    QList<WantedType> out;
    for (const Noted &w : wanted())
        out.append(WantedType{w.type, readableName(w.typeName), w.listElement});
    return out;
}

QStringList modelNames() {
    QStringList out;
    for (const auto &e : registry().models)
        out.append(e.name);
    return out;
}

QStringList listElementNames() {
    QStringList out;
    for (const auto &e : registry().listElements)
        out.append(e.second);
    return out;
}

}  // namespace JsonConvert
