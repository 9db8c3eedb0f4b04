#!/usr/bin/env bash
# The package's maintainer (dist/PackageMaintainer.cmake) is whoever builds it: a table
# of builders' environments, each configured afresh in a small CMake project that
# includes the rule, and the maintainer its cache then holds.
#   maintainer-test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/options.sh"
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/project" "$work/home"
cat >"$work/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(MaintainerCheck LANGUAGES NONE)
include($source_dir/dist/PackageMaintainer.cmake)
EOF
# A tree with a git identity of its own, for the case that has no DEBEMAIL.
git -C "$work/project" init -q
echo 'cmake_host_system_information(RESULT host QUERY FQDN)
message("${host}")' >"$work/host.cmake"
host=$(cmake -P "$work/host.cmake" 2>&1)

# what the builder has | environment, ';' between settings | cmake option | the maintainer
cases=(
  "DEBFULLNAME and DEBEMAIL|DEBFULLNAME=Ada Builder;DEBEMAIL=ada@builder.example||Ada Builder <ada@builder.example>"
  "DEBEMAIL with the name in it|DEBEMAIL=Ada Builder <ada@builder.example>||Ada Builder <ada@builder.example>"
  "DEBEMAIL alone, a git identity|DEBEMAIL=ada@builder.example;GIT||Git Builder <git@builder.example>"
  "a git identity only|GIT||Git Builder <git@builder.example>"
  "nothing but a login name|LOGNAME=ada||ada <ada@$host>"
  "the option given|DEBFULLNAME=Ada Builder;DEBEMAIL=ada@builder.example|-DKALEIDROME_PACKAGE_MAINTAINER=Set Outright <set@builder.example>|Set Outright <set@builder.example>"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what environment option expected <<<"$entry"
  git -C "$work/project" config --unset-all user.name || true
  git -C "$work/project" config --unset-all user.email || true
  settings=(HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 PATH="$PATH")
  IFS=';' read -r -a given <<<"$environment"
  for setting in "${given[@]}"; do
    if [ "$setting" = GIT ]; then
      git -C "$work/project" config user.name "Git Builder"
      git -C "$work/project" config user.email git@builder.example
    else
      settings+=("$setting")
    fi
  done
  rm -rf "$work/build"
  env -i "${settings[@]}" cmake -S "$work/project" -B "$work/build" ${option:+"$option"} >/dev/null ||
    fail "$what: the configure failed"
  got=$(sed -n 's/^KALEIDROME_PACKAGE_MAINTAINER:STRING=//p' "$work/build/CMakeCache.txt")
  [ "$got" = "$expected" ] || fail "$what: the maintainer is '$got', not '$expected'"
done
echo "the maintainer is the builder in all ${#cases[@]} cases"
