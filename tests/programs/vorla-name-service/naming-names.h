// Names and listings in the naming tests' own notation: "id.kind" components
// joined by "/", and a listing as "id.kind object|context" lines in id order.
#ifndef VORLA_TEST_NAMING_NAMES_H
#define VORLA_TEST_NAMING_NAMES_H

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <algorithm>
#include <string>
#include <vector>

namespace vorla_test {

inline CosNaming::Name parse_name(const std::string &text) {
  CosNaming::Name name;
  size_t start = 0;
  while (start < text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    std::string component = text.substr(start, slash - start);
    size_t dot = component.rfind('.');
    CORBA::ULong i = name.length();
    name.length(i + 1);
    name[i].id = CORBA::string_dup(component.substr(0, dot).c_str());
    name[i].kind =
        CORBA::string_dup(dot == std::string::npos ? "" : component.substr(dot + 1).c_str());
    start = slash + 1;
  }
  return name;
}

inline std::string name_text(const CosNaming::Name &name) {
  std::string text;
  for (CORBA::ULong i = 0; i < name.length(); ++i) {
    if (i) text += "/";
    text += std::string(name[i].id) + "." + std::string(name[i].kind);
  }
  return text;
}

inline std::string binding_text(const CosNaming::Binding &b) {
  return name_text(b.binding_name) +
         (b.binding_type == CosNaming::ncontext ? " context" : " object");
}

// Every binding of the context, through an iterator when there are more
// than fit the first answer, sorted.
inline std::string list_all(CosNaming::NamingContext_ptr context, CORBA::ULong first = 100) {
  CosNaming::BindingList_var list;
  CosNaming::BindingIterator_var it;
  context->list(first, list.out(), it.out());
  std::vector<std::string> lines;
  for (CORBA::ULong i = 0; i < list->length(); ++i) lines.push_back(binding_text(list[i]));
  if (!CORBA::is_nil(it)) {
    CosNaming::BindingList_var more;
    while (it->next_n(100, more.out()))
      for (CORBA::ULong i = 0; i < more->length(); ++i) lines.push_back(binding_text(more[i]));
    it->destroy();
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto &l : lines) text += l + "\n";
  return text;
}

}  // namespace vorla_test

#endif
