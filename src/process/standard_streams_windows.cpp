#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

#include "standard_streams.h"

namespace host {

// Binary: the bytes written are the bytes that arrive, the credit line's CR LF as it is and a
// video on stdout unchanged, where text mode would write CR LF for each LF.
void keep_standard_streams() {
    for (std::FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
}

}  // namespace host
