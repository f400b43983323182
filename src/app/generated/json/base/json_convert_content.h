#pragma once

#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <stdexcept>
#include <typeindex>

#include "common/json_value.h"
#include "net/error_handle.h"

// The registry that builds a model, or a list of models, from decoded JSON by the wanted type.
// Models are registered once, in lookup order, by registerAll() (json_convert_content.cpp); a type
// that is not registered converts to none.
namespace JsonConvert {

using Reader = std::function<std::any(const JsonValue &)>;

void registerModel(std::type_index type, const QString &name, Reader reader);
void registerListElement(std::type_index type, const QString &name);
const Reader *findModel(std::type_index type);
bool isListElement(std::type_index type);
QStringList modelNames();        // registered models, in lookup order
QStringList listElementNames();  // registered list element types, in trial order

template <class T>
void registerModel(const QString &name) {
    registerModel(std::type_index(typeid(T)), name, [](const JsonValue &v) { return std::any(T::fromJson(v)); });
}

template <class T>
void registerListElement(const QString &name) {
    registerListElement(std::type_index(typeid(T)), name);
}

// Hands one area's models to the registry while registerAll() runs. Each ledger area registers its
// models in its own file (generated/json/<area>_models_json.cpp), called in the order below.
class Registrar {
public:
    template <class T>
    void model(const char *name) {
        m_model(std::type_index(typeid(T)), QString::fromLatin1(name),
                [](const JsonValue &v) { return std::any(T::fromJson(v)); });
    }
    template <class T>
    void listElement(const char *name) {
        m_listElement(std::type_index(typeid(T)), QString::fromLatin1(name));
    }

    std::function<void(std::type_index, const QString &, Reader)> m_model;
    std::function<void(std::type_index, const QString &)> m_listElement;
};

void registerSaleModels(Registrar &r);     // sales, dashboard, change history
void registerMasterModels(Registrar &r);   // buyers, goods, debtors, one buyer's debts
void registerRepayModels(Registrar &r);    // repayments form, prepayments, draws, loans
void registerTruckModels(Registrar &r);    // truck loads and their payments
void registerReportModels(Registrar &r);   // business report, repayment lists
void registerSettingModels(Registrar &r);  // the sharing prompt of the settings tab

// The types a reply's `data` is converted into, each noted once at start-up by every part of the
// program that compiles such a conversion in (see fromJsonAsT), so a test can hold the whole list
// against the registry: a type missing there would read every reply as "no data".
struct WantedType {
    std::type_index type;
    QString name;
    bool listElement = false;  // wanted as the element of a QList
};
bool noteWanted(std::type_index type, const char *typeName, bool listElement);
QList<WantedType> wantedTypes();  // in the order first noted

template <class T>
inline const bool kWanted = noteWanted(std::type_index(typeid(T)), typeid(T).name(), false);
template <class E>
inline const bool kWantedElement = noteWanted(std::type_index(typeid(E)), typeid(E).name(), true);

template <class T> struct IsQList : std::false_type {};
template <class E> struct IsQList<QList<E>> : std::true_type { using Element = E; };

// The checks of fromJsonAsT, the same for every type (json_convert_content.cpp): the registered
// reader of `type` for `value`, null when the conversion yields none; throws FormatError when the
// shape does not fit (a list wanted but something else given, or an object wanted and neither an
// object nor a list given).
const Reader *readerForModel(std::type_index type, const JsonValue &value);
const Reader *readerForList(std::type_index element, const JsonValue &value);
// A list element that is not an object: FormatError.
void checkListElement(const JsonValue &element);

// Builds T (a registered model, or QList of a registered list element) from `value`.
// Throws FormatError when the shape does not fit (an object wanted but something else given).
template <class T>
std::optional<T> fromJsonAsT(const JsonValue &value) {
    if constexpr (IsQList<T>::value) {
        using E = typename IsQList<T>::Element;
        (void)kWantedElement<E>;
        const Reader *reader = readerForList(std::type_index(typeid(E)), value);
        if (!reader)
            return std::nullopt;
        T out;
        out.reserve(value.size());
        for (const JsonValue &element : value.toArray()) {
            checkListElement(element);
            out.append(std::any_cast<E>((*reader)(element)));
        }
        return out;
    } else {
        (void)kWanted<T>;
        const Reader *reader = readerForModel(std::type_index(typeid(T)), value);
        if (!reader)
            return std::nullopt;
        return std::any_cast<T>((*reader)(value));
    }
}

}  // namespace JsonConvert
