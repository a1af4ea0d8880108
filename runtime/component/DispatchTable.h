#pragma once
#include "runtime/component/DispatchId.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace nb {

// The dispatch interface of one control instance: its members by number and
// name. Properties have a getter and a putter (or a put-by-reference);
// methods take their arguments by reference.
class DispatchTable {
public:
    using Getter = std::function<QVariant()>;
    using Putter = std::function<void(const QVariant&)>;
    using Method = std::function<QVariant(QVariantList&)>;

    struct Member {
        DispId id = StandardDispId::Unknown;
        QString name;
        Getter get;
        Putter put;
        Putter putRef;
        Method call;
    };

    void addProperty(DispId id, const QString& name, Getter get, Putter put);
    // A property whose put assigns an object by reference (fonts); a plain
    // put of the same value is accepted too.
    void addObjectProperty(DispId id, const QString& name, Getter get, Putter putRef);
    void addMethod(DispId id, const QString& name, Method call);

    const Member* find(DispId id) const;
    // Names match without regard to case; Unknown when there is none.
    DispId idOfName(const QString& name) const;
    const QList<Member>& members() const { return m_members; }

    // Runs the member. A number or kind the member does not have raises
    // error 438; a put without exactly one argument error 450.
    QVariant invoke(DispId id, InvokeKind kind, QVariantList& args) const;

private:
    QList<Member> m_members;
};

} // namespace nb
