// The resource library's only source: it carries no code. Its resources (res/<lang>/resdll.rc) are
// added by the build as generated data.
