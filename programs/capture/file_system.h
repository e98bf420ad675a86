// What writing intro-capture's files asks of the system, where Linux and Windows differ.
#pragma once

#include <string>

namespace capture {

enum class PathKind { missing, regular, directory, other };
// What `path` names: nothing, a regular file, a folder, or something else (a device such as
// /dev/null or NUL, a pipe).
PathKind kind_of(const std::string& path);

// Opens what `path` names for writing, in binary; -1 where it cannot, errno saying why.
int open_for_writing(const std::string& path);

// Creates a new file beside `path`, named `path`.partial- and six more characters, for
// writing in binary, with the permissions an ordinary new file gets; its name goes to
// `created`. -1 where it cannot be made, errno saying why.
int create_beside(const std::string& path, std::string& created);

// Gives the file `from` the name `to`, in place of any file of that name. false where it
// cannot, errno saying why.
bool rename_over(const std::string& from, const std::string& to);

}  // namespace capture
