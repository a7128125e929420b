#include "ViewShared.h"

namespace playlist_view {

ViewShared& Shared() {
    static ViewShared shared;
    return shared;
}

}  // namespace playlist_view
