/*
 * Stores a control's members in a list and runs them by number. Each add function fills only the
 * callables its kind of member has, and invoke decides from the empty ones what a member supports.
 * Failures leave as RuntimeError exceptions.
 */
#include "runtime/component/DispatchTable.h"
#include "runtime/values/RuntimeError.h"

namespace nb {

namespace {

constexpr int32_t NotSupported = 438;
constexpr int32_t WrongArguments = 450;

[[noreturn]] void notSupported()
{
    throw RuntimeError(NotSupported, QStringLiteral("Nimbrelle"),
                       QStringLiteral("Object doesn't support this property or method"));
}

[[noreturn]] void wrongArguments()
{
    throw RuntimeError(WrongArguments, QStringLiteral("Nimbrelle"),
                       QStringLiteral("Wrong number of arguments or invalid property assignment"));
}

} // namespace

void DispatchTable::addProperty(DispId id, const QString& name, Getter get, Putter put)
{
    m_members.append({id, name, std::move(get), std::move(put), {}, {}});
}

void DispatchTable::addObjectProperty(DispId id, const QString& name, Getter get, Putter putRef)
{
    m_members.append({id, name, std::move(get), {}, std::move(putRef), {}});
}

void DispatchTable::addMethod(DispId id, const QString& name, Method call)
{
    m_members.append({id, name, {}, {}, {}, std::move(call)});
}

const DispatchTable::Member* DispatchTable::find(DispId id) const
{
    // With duplicate numbers the member added first wins. The returned pointer goes into the list,
    // so adding a member may invalidate it.
    for (const Member& m : m_members) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

DispId DispatchTable::idOfName(const QString& name) const
{
    for (const Member& m : m_members) {
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return m.id;
    }
    return StandardDispId::Unknown;
}

QVariant DispatchTable::invoke(DispId id, InvokeKind kind, QVariantList& args) const
{
    const Member* m = find(id);
    if (!m)
        notSupported();
    switch (kind) {
    case InvokeKind::PropertyGet:
        // A getter takes no arguments, so reading a property with an index gives error 450, not
        // 438.
        if (m->get) {
            if (!args.isEmpty())
                wrongArguments();
            return m->get();
        }
        // A method without arguments may be read like a property.
        if (m->call)
            return m->call(args);
        notSupported();
    case InvokeKind::PropertyPut:
    case InvokeKind::PropertyPutRef: {
        // Both put kinds land here and use whichever putter exists, so a font property accepts a
        // plain put and an ordinary property a put by reference. A read-only property has neither
        // and gives 438, even when the argument count is wrong too.
        const Putter& put = m->put ? m->put : m->putRef;
        if (!put)
            notSupported();
        if (args.size() != 1)
            wrongArguments();
        put(args.front());
        return {};
    }
    case InvokeKind::Method:
        if (m->call)
            return m->call(args);
        // A property called like a method is read, but only without arguments; with arguments it
        // gives 438.
        if (m->get && args.isEmpty())
            return m->get();
        notSupported();
    }
    // Reached only by a kind outside the enumeration.
    notSupported();
}

} // namespace nb
