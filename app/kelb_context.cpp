// The application context: the one object main() owns and every form receives by reference.
#include "app/kelb_context.h"

#include "app/datamod.h"

namespace kelb {

AppContext::AppContext(plat::ui::DialogService& dialogService)
    : dialogs(dialogService), log(globals, dialogService) {}

AppContext::~AppContext() = default;

} // namespace kelb
