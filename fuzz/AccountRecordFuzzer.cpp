// One stored account record; an account read is joined and read again and
// must come back the same.
#include "app/settings/AccountRecord.h"
#include "fuzz/FuzzSupport.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto p = AccountRecord::parse(QString::fromUtf8(nbfuzz::bytes(data, size)));
    if (p.kind != AccountRecord::Kind::Account)
        return 0;
    const auto again = AccountRecord::parse(AccountRecord::join(p.account, p.account.Password));
    if (again.kind != AccountRecord::Kind::Account || again.account.Description != p.account.Description ||
        again.account.Server != p.account.Server || again.account.Username != p.account.Username ||
        again.account.Include != p.account.Include)
        std::abort();
    return 0;
}
