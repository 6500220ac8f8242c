// Placeholder: replaced by the library's implementation.
