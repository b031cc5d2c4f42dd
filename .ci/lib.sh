# Shared by .ci/run and its steps.

# Installs the named Debian packages that are not installed yet, through the
# script that holds the project's package lists.
ensure_packages() {
  tools/packages.sh install-names "$@"
}
