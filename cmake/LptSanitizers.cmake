# LPT_SANITIZE: the whole tree, the port library and the tests included, built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Undefined behaviour stops the run like a
# memory error, so that a test cannot pass over it. See scripts/test-variants.sh for the
# run-time options and the leak suppressions.
option(LPT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(LPT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
